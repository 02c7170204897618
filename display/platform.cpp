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
    forward_port_status();
  }
}

void Platform::forward_port_status() {
  const std::string_view status = port_ ? port_->status() : std::string_view();
  if (status != port_status_) {
    port_status_ = status;
    show_status(port_status_);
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
  // What the program's writes changed first (the call it places), then what the service did.
  forward_port_status();
  try {
    port_->service();
  } catch (...) {
    servicing_ = false;
    throw;
  }
  servicing_ = false;
  forward_port_status();
  if (watching_carrier_ && port_->carrier_dropped()) {
    throw LineLost{};
  }
}

}  // namespace vesk
