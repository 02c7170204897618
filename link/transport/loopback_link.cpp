#include "link/transport/loopback_link.h"

#include <mutex>
#include <string>

#include "link/transport/input_queue.h"

namespace vesk {
namespace {

// What both ends share, under one lock: each end may run on its own thread. A write lands in
// the other end's inbox; that end moves it into its input queue on its own clock.
struct Wire {
  std::mutex lock;
  std::string inbox[2];
  bool closed[2] = {false, false};
};

class LoopbackEnd : public LinkPort {
 public:
  LoopbackEnd(std::shared_ptr<Wire> wire, int side, PortClock clock)
      : wire_(std::move(wire)), side_(side), clock_(std::move(clock)) {}
  LoopbackEnd(const LoopbackEnd&) = delete;
  LoopbackEnd& operator=(const LoopbackEnd&) = delete;
  ~LoopbackEnd() override { close(); }

  void service() override {
    std::string arrived;
    bool other_closed = false;
    {
      const std::lock_guard<std::mutex> hold(wire_->lock);
      arrived.swap(wire_->inbox[side_]);
      other_closed = wire_->closed[1 - side_];
    }
    const double now = clock_.elapsed_ms();
    // Room is made by the reader; the inbox holds the rest, as a modem's buffer would.
    const std::size_t fits = std::min(arrived.size(), queue_.room());
    queue_.receive(std::string_view(arrived).substr(0, fits), now);
    if (fits < arrived.size()) {
      const std::lock_guard<std::mutex> hold(wire_->lock);
      wire_->inbox[side_].insert(0, arrived.substr(fits));
    } else if (other_closed) {
      queue_.mark_carrier_drop();
    }
  }
  void write(std::string_view bytes) override {
    const std::lock_guard<std::mutex> hold(wire_->lock);
    if (!wire_->closed[side_] && !wire_->closed[1 - side_]) {
      wire_->inbox[1 - side_] += bytes;
    }
  }
  std::size_t waiting() override { return queue_.waiting(clock_.elapsed_ms()); }
  std::string take(std::size_t count) override { return queue_.take(count, clock_.elapsed_ms()); }
  bool carrier_dropped() override { return queue_.carrier_dropped(); }
  bool line_lost() override { return queue_.line_lost(); }
  CallDirection call_direction() const override {
    return side_ == 0 ? CallDirection::dialled : CallDirection::answered;
  }
  bool escape_needs_guard_time() const override { return false; }
  std::string_view status() const override { return {}; }
  void close() override {
    const std::lock_guard<std::mutex> hold(wire_->lock);
    wire_->closed[side_] = true;
  }

 private:
  std::shared_ptr<Wire> wire_;
  int side_;
  PortClock clock_;
  InputQueue queue_;
};

}  // namespace

std::pair<std::unique_ptr<LinkPort>, std::unique_ptr<LinkPort>> make_loopback_pair(
    PortClock first_clock, PortClock second_clock) {
  auto wire = std::make_shared<Wire>();
  return {std::make_unique<LoopbackEnd>(wire, 0, std::move(first_clock)),
          std::make_unique<LoopbackEnd>(wire, 1, std::move(second_clock))};
}

}  // namespace vesk
