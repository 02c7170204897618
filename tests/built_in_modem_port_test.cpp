/*
 * Runs the built-in modem behind the port interface the program uses, against an in-memory network
 * and a clock that a test moves by hand. Tests write commands or data to the port, step the clock
 * a millisecond at a time with a service call after each step, and compare what the port releases.
 * Bytes come out at the line's pace, so a result depends on how long the test reads.
 */
#include "link/transport/built_in_modem_port.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/errors.h"
#include "link/transport/built_in_modem.h"
#include "link/transport/input_queue.h"
#include "tests/support/memory_network.h"

namespace vesk {
namespace {

constexpr int kListenPort = 6402;
constexpr double kStepMs = 1;
const std::string kOk = "\r\nOK\r\n";
const std::string kConnect = "\r\nCONNECT\r\n";

// The modem as the program's port, on an in-memory network and a clock moved by hand, serviced
// every millisecond as the platform would.
class ModemPortTest : public ::testing::Test {
 protected:
  ManualClock clock;
  MemoryNetwork network;
  // Clock and network are declared first because this initialiser uses both. The port receives a
  // copy of the network while the tests go on configuring the original, so copies have to share
  // one state.
  std::unique_ptr<LinkPort> port = make_built_in_modem_port(
      clock.port_clock(), kListenPort, std::make_unique<MemoryNetwork>(network));

  // Services the port without taking anything, so bytes pile up in its queue; read_for is the
  // draining counterpart.
  void run(double milliseconds) {
    for (double passed = 0; passed < milliseconds; passed += kStepMs) {
      clock.advance(kStepMs);
      port->service();
    }
  }
  // What the program reads in `milliseconds`, taking whatever waits at every step.
  std::string read_for(double milliseconds) {
    std::string read;
    for (double passed = 0; passed < milliseconds; passed += kStepMs) {
      clock.advance(kStepMs);
      port->service();
      read += port->take(port->waiting());
    }
    return read;
  }
  // Reads until `text` has come (or a minute has passed).
  std::string read_until(const std::string& text) {
    std::string read;
    // A text that never comes ends the loop after 60000 steps, and what was read is returned, so
    // the caller's expectation fails instead of the test hanging.
    for (int step = 0; step < 60000 && read.find(text) == std::string::npos; ++step) {
      read += read_for(kStepMs);
    }
    return read;
  }
  std::shared_ptr<MemoryPeer> dial_peer() {
    network.set_host("peer.example", HostAnswer::answers);
    port->write("ATE0\rATDT peer.example\r");
    EXPECT_TRUE(read_until(kConnect).ends_with(kConnect));
    return network.calls().back()->peer;
  }
};

TEST_F(ModemPortTest, ModemAnswersReachTheProgramOneByteAtTheLinesPace) {
  port->write("AT\r");
  std::string read;
  std::vector<double> arrivals_ms;
  // Nine bytes are due: three of echo, then the six of the OK answer.
  for (int step = 0; step < 1000 && read.size() < 9; ++step) {
    clock.advance(kStepMs);
    port->service();
    const std::string taken = port->take(port->waiting());
    ASSERT_LE(taken.size(), 1U) << "at " << clock.now_ms() << " ms";
    if (!taken.empty()) {
      read += taken;
      arrivals_ms.push_back(clock.now_ms());
    }
  }
  EXPECT_EQ(read, "AT\r" + kOk);
  ASSERT_EQ(arrivals_ms.size(), 9U);
  // Read at whole milliseconds, each byte is seen within a step of its release time.
  for (std::size_t index = 1; index < arrivals_ms.size(); ++index) {
    const double gap_ms = arrivals_ms[index] - arrivals_ms[index - 1];
    // A byte is noticed up to one step after its release, so a gap can be off by just under a step
    // either way.
    EXPECT_GT(gap_ms, InputQueue::kByteMs - kStepMs) << index;
    EXPECT_LT(gap_ms, InputQueue::kByteMs + kStepMs) << index;
  }
  EXPECT_GE(arrivals_ms.back() - arrivals_ms.front(), 8 * InputQueue::kByteMs - kStepMs);
}

TEST_F(ModemPortTest, CallResultComesBeforeTheOtherSidesEarlyBytes) {
  network.set_host("peer.example", HostAnswer::answers);
  port->write("ATE0\rATDT peer.example\r");
  // The other side talks before the modem has even seen the call connect.
  network.calls().back()->peer->send("HELLO\r");
  EXPECT_EQ(read_until("HELLO\r"), "ATE0\r" + kOk + kConnect + "HELLO\r");
  EXPECT_EQ(port->call_direction(), CallDirection::dialled);
}

TEST_F(ModemPortTest, RemoteHangUpDeliversEverythingBeforeTheDropAndNoCarrierNever) {
  const auto peer = dial_peer();
  peer->send("LINE ONE\rLINE TWO\r");
  peer->hang_up();
  std::string read;
  // Stops after LINE ONE and its CR, while the second line is still on its way: the loss must not
  // show yet.
  while (read.size() < 9) {
    read += read_for(kStepMs);
  }
  EXPECT_FALSE(port->line_lost());
  read += read_for(2000);
  EXPECT_EQ(read, "LINE ONE\rLINE TWO\r");
  EXPECT_TRUE(port->carrier_dropped());
  EXPECT_TRUE(port->line_lost());
  EXPECT_EQ(port->waiting(), 0U);
}

TEST_F(ModemPortTest, HangingUpItselfIsNoCarrierDrop) {
  const auto peer = dial_peer();
  run(kEscapeGuardMs);
  port->write("+++\rAT Z\r");
  // One OK answers the escape and one the reset; the CR between them ends an empty line, which
  // gets no answer.
  EXPECT_EQ(read_until(kOk + kOk), kOk + kOk);
  EXPECT_TRUE(peer->modem_hung_up());
  EXPECT_FALSE(port->carrier_dropped());
  // So the next call is heard as the first was.
  port->write("ATE0\rATDT peer.example\r");
  EXPECT_TRUE(read_until(kConnect).ends_with(kConnect));
}

TEST_F(ModemPortTest, OtherSideIsHeldBackInsteadOfOverflowingTheQueue) {
  const auto peer = dial_peer();
  std::string sent;
  for (int index = 0; index < 3000; ++index) {
    sent += static_cast<char>('A' + index % 26);
  }
  peer->send(sent);
  const std::string read = read_for(3000 * InputQueue::kByteMs + 1000);
  EXPECT_EQ(read, sent);
  EXPECT_LE(peer->largest_receive(), kModemOutputLimit);
  EXPECT_FALSE(port->carrier_dropped());
}

TEST_F(ModemPortTest, OverflowOnlyOnceTheProgramHasNotReadForMinutes) {
  const auto peer = dial_peer();
  peer->send(std::string(6000, 'x'));
  // The time in which the line releases a full queue's worth of bytes. The test first stops two
  // seconds short of it and then runs four more, so the overflow has to fall within two seconds of
  // it on either side.
  constexpr double kFullQueueMs = InputQueue::kCapacity * InputQueue::kByteMs;
  EXPECT_NO_THROW(run(kFullQueueMs - 2000));
  try {
    run(4000);
    FAIL() << "no overflow by " << clock.now_ms() << " ms";
  } catch (const ProgramError& error) {
    EXPECT_EQ(error.number(), kBufferOverflow);
  }
}

TEST_F(ModemPortTest, CallDirectionFollowsWhoPlacedTheCall) {
  EXPECT_EQ(port->call_direction(), CallDirection::unknown);
  port->write("ATE0S0=1\r");
  run(300);
  const auto caller = network.call_in(kListenPort);
  ASSERT_NE(caller, nullptr);
  EXPECT_TRUE(read_until(kConnect).ends_with("RING\r\n" + kConnect));
  EXPECT_EQ(port->call_direction(), CallDirection::answered);
}

TEST_F(ModemPortTest, CloseSendsWhatIsLeftHangsUpAndStopsListening) {
  const auto peer = dial_peer();
  run(kEscapeGuardMs);
  port->write("+++");
  port->write("ATS0=1\rATO\r");
  ASSERT_TRUE(read_until(kConnect).ends_with(kConnect));
  port->write("BYE++");
  port->close();
  EXPECT_EQ(peer->take_received(), "BYE++");
  EXPECT_TRUE(peer->modem_hung_up());
  EXPECT_FALSE(network.listening_on(kListenPort));
  // Closing twice and writing after the close have no effect that the far end can see.
  port->close();
  port->write("AT\r");
  run(100);
  EXPECT_EQ(peer->take_received(), "");
}

}  // namespace
}  // namespace vesk
