#pragma once
// A link port for tests that plays a modem from a script: each line the program writes (up to
// its CR) is answered by a rule, and the answer reaches the program at the line's pace on the
// headless platform's virtual clock.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "display/link_port.h"
#include "link/transport/input_queue.h"

namespace vesk::testing {

class FakeModemPort : public LinkPort {
 public:
  // Answers the program's line (without its CR); the port sends back what it returns.
  using Rule = std::function<std::string(const std::string& line)>;

  FakeModemPort(PortClock clock, Rule rule) : clock_(std::move(clock)), rule_(std::move(rule)) {}

  // Sends bytes to the program now (they are readable at the line's pace).
  void send(std::string_view bytes) { queue_.receive(bytes, clock_.elapsed_ms()); }
  // Sends bytes that arrived while the program was not looking: all readable now, provided the
  // line had been idle for as long as they took.
  void send_burst(std::string_view bytes) {
    queue_.receive(bytes, clock_.elapsed_ms() -
                              static_cast<double>(bytes.size() + 1) * InputQueue::kByteMs * 2);
  }
  void drop_carrier() { queue_.mark_carrier_drop(); }
  void set_call_direction(CallDirection direction) { direction_ = direction; }
  // Plays a real modem on a serial device, whose escape needs a guard time after it.
  void set_escape_needs_guard_time(bool needed) { escape_needs_guard_time_ = needed; }
  void set_status(std::string status) { status_ = std::move(status); }
  // Everything the program wrote, and whether it closed the port; it outlives the port,
  // which the platform destroys when the program closes it.
  struct Log {
    std::string written;
    bool closed = false;
  };
  std::shared_ptr<const Log> log() const { return log_; }

  void service() override {}
  void write(std::string_view bytes) override {
    log_->written += bytes;
    for (char byte : bytes) {
      if (byte != '\r') {
        line_ += byte;
        continue;
      }
      if (rule_) {
        send(rule_(line_));
      }
      line_.clear();
    }
  }
  std::size_t waiting() override { return queue_.waiting(clock_.elapsed_ms()); }
  std::string take(std::size_t count) override { return queue_.take(count, clock_.elapsed_ms()); }
  bool carrier_dropped() override { return queue_.carrier_dropped(); }
  bool line_lost() override { return queue_.line_lost(); }
  CallDirection call_direction() const override { return direction_; }
  bool escape_needs_guard_time() const override { return escape_needs_guard_time_; }
  std::string_view status() const override { return status_; }
  void close() override { log_->closed = true; }

 private:
  PortClock clock_;
  Rule rule_;
  InputQueue queue_;
  std::string line_;
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  CallDirection direction_ = CallDirection::unknown;
  bool escape_needs_guard_time_ = false;
  std::string status_;
};

}  // namespace vesk::testing
