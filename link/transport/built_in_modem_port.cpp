#include "link/transport/built_in_modem_port.h"

#include <string_view>
#include <utility>

#include "link/transport/built_in_modem.h"
#include "link/transport/input_queue.h"
#include "link/transport/meeting_client.h"

namespace vesk {
namespace {

// How long closing may spend on what the other side has not taken yet.
constexpr double kCloseFlushMs = 1000.0;
constexpr int kCloseFlushAttempts = 200;

class BuiltInModemPort : public LinkPort {
 public:
  BuiltInModemPort(PortClock clock, int listen_port, std::unique_ptr<ModemNetwork> network,
                   const std::optional<DialAddress>& meeting)
      : clock_(std::move(clock)),
        network_(std::move(network)),
        meeting_(meeting ? std::make_unique<MeetingClient>(*network_, meeting->host, meeting->port)
                         : nullptr),
        modem_(*network_, listen_port, {}, meeting_.get()) {}
  BuiltInModemPort(const BuiltInModemPort&) = delete;
  BuiltInModemPort& operator=(const BuiltInModemPort&) = delete;
  // The platform's clock may be gone by now: hang up without waiting.
  ~BuiltInModemPort() override { modem_.shut_down(); }

  void service() override {
    if (closed_) {
      return;
    }
    const double now = clock_.elapsed_ms();
    modem_.service(now);
    deliver(now);
  }
  void write(std::string_view bytes) override {
    if (!closed_) {
      modem_.write(bytes, clock_.elapsed_ms());
    }
  }
  std::size_t waiting() override { return queue_.waiting(clock_.elapsed_ms()); }
  std::string take(std::size_t count) override { return queue_.take(count, clock_.elapsed_ms()); }
  bool carrier_dropped() override { return queue_.carrier_dropped(); }
  bool line_lost() override { return queue_.line_lost(); }
  CallDirection call_direction() const override { return modem_.call_direction(); }
  bool escape_needs_guard_time() const override { return false; }
  std::string_view status() const override { return modem_.status(); }
  void close() override {
    if (closed_) {
      return;
    }
    closed_ = true;
    const double start = clock_.elapsed_ms();
    for (int attempt = 0; !modem_.flush() && clock_.pause && attempt < kCloseFlushAttempts;
         ++attempt) {
      clock_.pause();
      if (clock_.elapsed_ms() - start >= kCloseFlushMs) {
        break;
      }
    }
    modem_.shut_down();
  }

 private:
  // Moves the modem's output into the input queue as the line carries it: a byte goes in once
  // the one before it is under way (one byte ahead, so a service that comes late loses no line
  // time), so the queue fills at 300 bit/s whatever the network delivers, and only a program
  // that stops reading for minutes overflows it (error 69).
  void deliver(double now) {
    while (true) {
      if (modem_.take_drop()) {
        queue_.mark_carrier_drop();
        continue;
      }
      if (modem_.output_before_drop() == 0 ||
          queue_.line_free_at_ms() > now + InputQueue::kByteMs) {
        return;
      }
      const char next = modem_.next_output();
      queue_.receive(std::string_view(&next, 1), now);
      modem_.take_output(1);
    }
  }

  PortClock clock_;
  std::unique_ptr<ModemNetwork> network_;
  std::unique_ptr<MeetingClient> meeting_;
  BuiltInModem modem_;
  InputQueue queue_;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<LinkPort> make_built_in_modem_port(PortClock clock, int listen_port,
                                                   std::unique_ptr<ModemNetwork> network,
                                                   const std::optional<DialAddress>& meeting) {
  return std::make_unique<BuiltInModemPort>(std::move(clock), listen_port, std::move(network),
                                            meeting);
}

}  // namespace vesk
