#include "display/platform.h"

namespace vesk {

LinkPort& Platform::open_link_port(int number) {
  if (!port_) {
    port_ = make_link_port(number);
  }
  return *port_;
}

void Platform::close_link_port() {
  if (port_) {
    auto port = std::move(port_);
    port->close();
  }
}

PortClock Platform::port_clock() {
  return PortClock{[this] { return elapsed_ms(); }, [this] { idle(); }};
}

void Platform::service_link_port() {
  // A port's own waits pump the platform too; they must not service it again from within.
  if (!port_ || servicing_) {
    return;
  }
  servicing_ = true;
  try {
    port_->service();
  } catch (...) {
    servicing_ = false;
    throw;
  }
  servicing_ = false;
  if (watching_carrier_ && port_->carrier_dropped()) {
    throw LineLost{};
  }
}

}  // namespace vesk
