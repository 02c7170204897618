// The set-up's hang-up over a real serial device: a pseudo-terminal whose far side plays a
// Hayes modem. The modem's view of time is the program's own clock: every byte the program
// writes is awaited at the far side and stamped with the platform's virtual time.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/headless/headless_platform.h"
#include "link/link_setup.h"
#include "link/transport/serial_device.h"
#include "tests/support/pty_peer.h"

namespace vesk {
namespace {

constexpr char kEsc[] = "\x1b";

struct Arrival {
  char byte = 0;
  double at_ms = 0;
};

// The serial device as the program's port, with the modem on the pseudo-terminal's far side:
// "OK" to "AT Z", and a dial aborted by the next byte, as a real modem does it.
class PtyModemPort : public LinkPort {
 public:
  PtyModemPort(HeadlessPlatform& platform, PtyPeer& pty)
      : platform_(platform),
        pty_(pty),
        device_(open_serial_device(pty.device_path(), platform.clock_for_ports())) {}

  // What reached the modem, byte by byte, with the virtual time it came at; it outlives the
  // port, which the platform destroys when the program closes it.
  std::shared_ptr<const std::vector<Arrival>> arrivals() const { return arrivals_; }

  void service() override { device_->service(); }
  void write(std::string_view bytes) override {
    device_->write(bytes);
    for (const char byte : pty_.receive(bytes.size())) {
      arrive(byte);
    }
  }
  std::size_t waiting() override { return device_->waiting(); }
  std::string take(std::size_t count) override { return device_->take(count); }
  bool carrier_dropped() override { return device_->carrier_dropped(); }
  bool line_lost() override { return device_->line_lost(); }
  CallDirection call_direction() const override { return device_->call_direction(); }
  bool escape_needs_guard_time() const override { return device_->escape_needs_guard_time(); }
  std::string_view status() const override { return device_->status(); }
  void close() override { device_->close(); }

 private:
  void arrive(char byte) {
    arrivals_->push_back(Arrival{byte, platform_.now_ms()});
    if (dialling_) {
      dialling_ = false;
      pty_.send("\r\nNO CARRIER\r\n");  // the aborting byte is no part of a command
      return;
    }
    if (byte != '\r') {
      line_ += byte;
      return;
    }
    if (line_ == "AT Z") {
      pty_.send("OK\r");
    }
    dialling_ = line_.starts_with("AT DT");
    line_.clear();
  }

  HeadlessPlatform& platform_;
  PtyPeer& pty_;
  std::unique_ptr<LinkPort> device_;
  std::shared_ptr<std::vector<Arrival>> arrivals_ = std::make_shared<std::vector<Arrival>>();
  std::string line_;
  bool dialling_ = false;
};

TEST(LinkSerialHangUp, EscWhileDiallingLeavesMoreThanASecondAfterThePlusesAndChangesNoByte) {
  // Given a real modem dialling
  PtyPeer pty;
  HeadlessPlatform platform;
  auto port = std::make_unique<PtyModemPort>(platform, pty);
  const auto arrivals = port->arrivals();
  platform.attach_link_port(1, std::move(port));
  platform.set_time_limit(60'000);
  Machine machine(platform);
  LinkState state;
  platform.type("1").pause(1000).type("1").type("123\r").pause(2000);

  // When Esc abandons the call, and Esc at the menu ends the program
  std::optional<Screen> menu_again;
  platform.press(kEsc).pause(10).then([&] { menu_again = machine.screen; }).press(kEsc);
  EXPECT_EQ(run_link_setup(machine, state), 0);

  // Then the modem got the usual bytes
  std::string received;
  for (const Arrival& arrival : *arrivals) {
    received += arrival.byte;
  }
  ASSERT_EQ(received, "AT Z\rAT DT 123\r+++\rAT Z\r");
  // with "+++" together and more than a second of silence after it
  const std::size_t first_plus = received.find("+++");
  const Arrival& last_plus = (*arrivals)[first_plus + 2];
  const Arrival& after = (*arrivals)[first_plus + 3];
  EXPECT_EQ(last_plus.at_ms, (*arrivals)[first_plus].at_ms);
  EXPECT_GT(after.at_ms - last_plus.at_ms, 1000.0);
  EXPECT_LT(after.at_ms - last_plus.at_ms, 2000.0);
  // and what the modem said meanwhile went nowhere, while the menu came back
  EXPECT_EQ(state.connect_collector, "");
  ASSERT_TRUE(menu_again);
  EXPECT_EQ(menu_again->cell(11, 30).character, '1');
  // A real modem puts nothing in the window's title.
  EXPECT_TRUE(platform.statuses().empty());
}

}  // namespace
}  // namespace vesk
