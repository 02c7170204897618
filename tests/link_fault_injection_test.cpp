// Faults on the line during two-player games: noise, a flood, line errors, lines that do not come
// up or fall, and a device or a connection that goes away. Each ends as the program's trap has
// it: the game goes on, the error screen shows the number, or the line is lost.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "display/errors.h"
#include "display/palette.h"
#include "link/transport/built_in_modem_port.h"
#include "link/transport/input_queue.h"
#include "link/transport/serial_device.h"
#include "link/transport/tcp_network.h"
#include "link/vesklink.h"
#include "tests/support/fake_modem_lines.h"
#include "tests/support/grid_dumps.h"
#include "tests/support/last_words.h"
#include "tests/support/link_run.h"
#include "tests/support/opening_platform.h"
#include "tests/support/pty_peer.h"

namespace vesk {
namespace {

using testing::dump_bytes;
using testing::dump_lines;
using testing::error_screen_words;
using testing::kConnectionLost;
using testing::kEmptyDump;
using testing::kLinkPlacement;
using testing::kLinkPlacementFleet;
using testing::last_words_of;
using testing::LinkEnding;
using testing::LinkRun;
using testing::OpeningPlatform;
using testing::ScriptedPeer;

constexpr double kByteMs = InputQueue::kByteMs;
// Random bytes from `lowest` to `highest`, the same for the same seed.
std::string random_bytes(std::size_t count, std::uint32_t seed, int lowest = 0, int highest = 255) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(lowest, highest);
  std::string bytes(count, '\0');
  for (char& value : bytes) {
    value = static_cast<char>(byte(generator));
  }
  return bytes;
}

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int time = 0; time < times; ++time) {
    text += piece;
  }
  return text;
}

// Sends `bytes` as a line delivers them from `start_ms`: in pieces sent as the one before has
// crossed, so that a side that reads as they come never has more than two pieces waiting.
// Returns the time at which the last byte has crossed.
double send_at_the_lines_pace(ScriptedPeer& peer, const std::string& bytes, double start_ms) {
  constexpr std::size_t kPiece = 1024;
  double at_ms = start_ms;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kPiece) {
    const std::string piece = bytes.substr(offset, kPiece);
    peer.send_bytes_at(at_ms, piece);
    at_ms += static_cast<double>(piece.size()) * kByteMs;
  }
  return at_ms;
}

void expect_error_screen(LinkRun& run, int number) {
  EXPECT_EQ(run.ending, LinkEnding::error_screen);
  EXPECT_EQ(run.error_number, number);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.platform.last_words(), error_screen_words(number));
  EXPECT_EQ(run.machine.screen.mode(), ScreenMode::text);
  EXPECT_EQ(run.machine.screen.cell(1, 1).foreground, kYellow);
  EXPECT_EQ(run.platform.link_port(), nullptr);
}

void expect_connection_lost(LinkRun& run) {
  EXPECT_EQ(run.ending, LinkEnding::connection_lost);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.platform.last_words(), last_words_of(kConnectionLost));
  EXPECT_EQ(run.platform.link_port(), nullptr);
}

// --- Noise while awaiting "PLAY": read and dropped text by text, each kept within its bound. ---

struct NoiseCase {
  const char* name;
  std::function<std::string()> noise;
  // The last text the noise leaves, where the case knows it.
  std::optional<std::string> last_text = std::nullopt;
};

void PrintTo(const NoiseCase& noise_case, std::ostream* out) {
  *out << noise_case.name;
}

class LinkNoise : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(LinkNoise, IsReadAndDroppedWhileAwaitingPlayAndTheGameGoesOn) {
  // Given noise ended by a comma (which ends a text whatever came before it), then "PLAY" and
  // the other side's "Q" a little later
  const std::string noise = GetParam().noise() + ",";
  ASSERT_EQ(noise.find("PLAY"), std::string::npos) << "the noise says PLAY";
  LinkRun run(0);
  const double noise_read_ms = send_at_the_lines_pace(*run.peer, noise, 0) + 1000;
  run.platform.set_time_limit(noise_read_ms + LinkRun::kTimeLimitMs);
  std::string last_text;
  run.at_time(noise_read_ms, [&run, &last_text] { last_text = run.state.received_message; });
  run.peer->send_at(noise_read_ms + 1000, {"PLAY", "Q"});
  run.platform.type(kLinkPlacement).type("N");

  // When this side places its ships and waits for "PLAY"
  run.run();

  // Then every byte was taken, none of it was "PLAY", its last text was kept within 255
  // characters, and the game went on: the other side gave up and this side sent its dump
  EXPECT_EQ(run.ending, LinkEnding::returned);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.platform.bytes_taken() == noise + "PLAY\rQ\r");
  EXPECT_LE(last_text.size(), kItemLength);
  if (GetParam().last_text) {
    EXPECT_EQ(last_text, *GetParam().last_text);
  }
  EXPECT_EQ(run.platform.bytes_written(), dump_bytes(kLinkPlacementFleet) + "AT Z\r");
}

INSTANTIATE_TEST_SUITE_P(
    LinkGame, LinkNoise,
    ::testing::Values(
        NoiseCase{"RandomBytes", [] { return random_bytes(4000, 1); }},
        NoiseCase{"BytesAbove127", [] { return random_bytes(4000, 2, 128, 255); }},
        NoiseCase{"Nuls",
                  [] { return repeated(std::string(99, '\0') + "\r", 30) + std::string(99, '\0'); },
                  std::string(99, '\0')},
        NoiseCase{"Commas", [] { return std::string(3000, ','); }, ""},
        NoiseCase{"LineFeedCarriageReturnPairs", [] { return repeated("\n\r", 2000); }, ""},
        NoiseCase{"CarriageReturnLineFeedPairs", [] { return repeated("\r\n", 2000); }, ""},
        NoiseCase{"SixtyFourKibibytesOfRandomBytes", [] { return random_bytes(64 * 1024, 3); }},
        NoiseCase{"TenThousandBytesWithoutACarriageReturn", [] { return std::string(10000, 'X'); },
                  std::string(kItemLength, 'X')}),
    [](const ::testing::TestParamInfo<NoiseCase>& case_info) { return case_info.param.name; });

// A stream of texts such as a confused or hostile other side might send: shots in and out of
// range, answers, words of the game, ship letters and cell codes, blanks, bytes of any value,
// overlong texts, separated by CRs, commas and line feeds.
std::string garbage_stream(std::size_t length, std::uint32_t seed) {
  std::mt19937 generator(seed);
  const auto below = [&generator](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
  };
  std::vector<std::string> texts = {" 34 ", "0",    "99",    "-0.4",  "7.2",        "M",
                                    "C",    "B",    "S",     "D",     "P",          "H",
                                    "Q",    "PLAY", "AGAIN", "again", "NO CARRIER", "CONNECT",
                                    "",     " ",    "X",     "\xfe",  "\xff",       "P L A Y"};
  texts.emplace_back(1, '\0');
  texts.emplace_back(300, '7');
  // Rarer, since the first of them ends the game: shots off the grid.
  const std::vector<std::string> off_the_grid = {"99.5", "100", "109",
                                                 "-1",   "1e9", std::string(300, '9')};
  const std::vector<std::string> ends = {"\r", ",", "\n\r", "\r\n", "\n"};
  std::string stream;
  while (stream.size() < length) {
    if (below(8) == 0) {
      stream += random_bytes(1 + below(20), static_cast<std::uint32_t>(generator()));
    } else if (below(60) == 0) {
      stream += off_the_grid[below(off_the_grid.size())];
    } else {
      stream += texts[below(texts.size())];
    }
    stream += ends[below(ends.size())];
  }
  return stream;
}

TEST(LinkGarbage, FromTheOtherSideEndsOnlyAsTheTrapSays) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    // Given an other side that sends a stream of garbage texts and then hangs up, and a player
    // who places, fires at every square and wants to play again whenever asked
    LinkRun run(static_cast<int>(seed % 2));
    const double stream_end_ms = send_at_the_lines_pace(*run.peer, garbage_stream(3000, seed), 0);
    run.peer->hang_up_at(stream_end_ms);
    for (int game = 0; game < 3; ++game) {
      run.platform.type(kLinkPlacement);
      for (int square = 0; square < 100; ++square) {
        run.platform.type(testing::square_keys((square * 37 + static_cast<int>(seed)) % 100));
      }
      run.platform.type("Y");
    }

    run.run();

    // Then the program ends as its trap has it: a shot off the grid on the error screen or the
    // lost line; or it is still waiting for the player's keys
    switch (run.ending) {
      case LinkEnding::error_screen:
        EXPECT_EQ(run.error_number, kSubscriptOutOfRange);
        EXPECT_EQ(run.platform.last_words(), error_screen_words(kSubscriptOutOfRange));
        break;
      case LinkEnding::connection_lost:
        EXPECT_EQ(run.platform.last_words(), last_words_of(kConnectionLost));
        break;
      case LinkEnding::script_ended:
        break;
      case LinkEnding::returned:
      case LinkEnding::window_closed:
      case LinkEnding::time_limit:
        ADD_FAILURE() << "ended by " << static_cast<int>(run.ending);
        break;
    }
    EXPECT_LE(run.state.received_message.size(), kItemLength);
    const auto& pixels = run.machine.screen.pixels();
    EXPECT_TRUE(
        std::all_of(pixels.begin(), pixels.end(), [](auto colour) { return colour <= 15; }));
  }
}

TEST(LinkFlood, WhilePlacingIsErrorSixtyNineOnTheErrorScreenAndNothingIsDropped) {
  // Given the other side sending without end while this side takes minutes over its ships
  LinkRun run(0);
  send_at_the_lines_pace(*run.peer, std::string(2 * InputQueue::kCapacity, 'x'), 0);
  run.platform.type("A0").pause(10 * 60 * 1000.0).type(kLinkPlacement.substr(2));
  run.run();
  // Then the byte that finds the queue full is error 69 on the error screen, as soon as it comes
  expect_error_screen(run, kBufferOverflow);
  const double full_ms = static_cast<double>(InputQueue::kCapacity) * kByteMs;
  EXPECT_GE(run.platform.now_ms(), full_ms);
  EXPECT_LT(run.platform.now_ms(), full_ms + 1000);
  EXPECT_EQ(run.platform.bytes_taken(), "");
  EXPECT_EQ(run.platform.bytes_written(), "");
  EXPECT_TRUE(run.peer_log->closed);
}

// --- Line errors and lines that are not up, as a device reports them to the port. ---

// The scripted peer behind a port that fails once as a device would: at the first pump at or
// after `at_ms`, or at the program's `at_write`-th write.
struct InjectedFault {
  int number = 0;
  std::optional<double> at_ms;
  std::optional<int> at_write;
};

class FaultyPort : public LinkPort {
 public:
  FaultyPort(std::unique_ptr<LinkPort> inner, PortClock clock, InjectedFault fault)
      : inner_(std::move(inner)), clock_(std::move(clock)), fault_(fault) {}

  void service() override {
    inner_->service();
    if (!fired_ && fault_.at_ms && clock_.elapsed_ms() >= *fault_.at_ms) {
      fail();
    }
  }
  void write(std::string_view bytes) override {
    if (!fired_ && fault_.at_write && ++writes_ == *fault_.at_write) {
      fail();
    }
    inner_->write(bytes);
  }
  std::size_t waiting() override { return inner_->waiting(); }
  std::string take(std::size_t count) override { return inner_->take(count); }
  bool carrier_dropped() override { return inner_->carrier_dropped(); }
  bool line_lost() override { return inner_->line_lost(); }
  CallDirection call_direction() const override { return inner_->call_direction(); }
  bool escape_needs_guard_time() const override { return inner_->escape_needs_guard_time(); }
  std::string_view status() const override { return inner_->status(); }
  void close() override { inner_->close(); }

 private:
  void fail() {
    fired_ = true;
    throw ProgramError(fault_.number, "INJECTED LINE FAULT");
  }

  std::unique_ptr<LinkPort> inner_;
  PortClock clock_;
  InjectedFault fault_;
  int writes_ = 0;
  bool fired_ = false;
};

struct LineFaultCase {
  const char* name;
  int opening_flag;
  InjectedFault fault;
  std::function<void(ScriptedPeer&)> peer;
  std::function<void(HeadlessPlatform&)> keys;
  std::vector<std::string> heard;  // what the other side heard before the fault
};

void PrintTo(const LineFaultCase& fault_case, std::ostream* out) {
  *out << fault_case.name;
}

class LinkLineFault : public ::testing::TestWithParam<LineFaultCase> {};

TEST_P(LinkLineFault, EndsOnTheErrorScreenWithItsNumberAtOnce) {
  const LineFaultCase& fault_case = GetParam();
  LinkRun run(fault_case.opening_flag, LinkRun::OtherSide::attached_by_the_test);
  auto peer = std::make_unique<ScriptedPeer>(run.platform.clock_for_ports());
  run.peer = peer.get();
  run.peer_log = peer->log();
  fault_case.peer(*peer);
  run.platform.attach_link_port(
      1, std::make_unique<FaultyPort>(std::move(peer), run.platform.clock_for_ports(),
                                      fault_case.fault));
  fault_case.keys(run.platform);

  run.run();

  expect_error_screen(run, fault_case.fault.number);
  EXPECT_EQ(run.peer_log->heard, fault_case.heard);
  EXPECT_TRUE(run.peer_log->closed);
  if (fault_case.fault.at_ms) {
    EXPECT_GE(run.platform.now_ms(), *fault_case.fault.at_ms);
    EXPECT_LT(run.platform.now_ms(), *fault_case.fault.at_ms + 100);
  }
}

INSTANTIATE_TEST_SUITE_P(
    LinkGame, LinkLineFault,
    ::testing::Values(
        LineFaultCase{"BreakWhilePlacing",
                      0,
                      {kDeviceError, 3000.0, std::nullopt},
                      [](ScriptedPeer&) {},
                      [](HeadlessPlatform& keys) {
                        keys.type("A0").pause(20000).type(kLinkPlacement.substr(2));
                      },
                      {}},
        LineFaultCase{"FramingErrorAwaitingAShot",
                      1,
                      {kDeviceError, 60000.0, std::nullopt},
                      [](ScriptedPeer& peer) { peer.send_after(2, {"M"}); },
                      [](HeadlessPlatform& keys) { keys.type(kLinkPlacement).type("D4"); },
                      {"PLAY", " 34 "}},
        LineFaultCase{"LineErrorAtTheQuestion",
                      1,
                      {kDeviceError, 60000.0, std::nullopt},
                      [](ScriptedPeer& peer) { peer.send_after(2, kEmptyDump); },
                      [](HeadlessPlatform& keys) {
                        keys.type(kLinkPlacement).type("Q").pause(120000).type("Y");
                      },
                      {"PLAY", "Q"}},
        LineFaultCase{"LinesDownWhenTheShotIsSent",
                      1,
                      {kDeviceTimeout, std::nullopt, 2},
                      [](ScriptedPeer&) {},
                      [](HeadlessPlatform& keys) { keys.type(kLinkPlacement).type("D4"); },
                      {"PLAY"}},
        LineFaultCase{"LinesDownHalfwayThroughTheDump",
                      0,
                      {kDeviceTimeout, std::nullopt, 50},
                      [](ScriptedPeer& peer) {
                        peer.send_after(0, {"PLAY", "Q"});
                      },
                      [](HeadlessPlatform& keys) { keys.type(kLinkPlacement).type("N"); },
                      dump_lines(kLinkPlacementFleet, 49)}),
    [](const ::testing::TestParamInfo<LineFaultCase>& case_info) { return case_info.param.name; });

// --- A serial device with modem-control lines played by the test, over a pseudo-terminal. ---

class LinkSerialDevice : public ::testing::Test {
 protected:
  // The device opened on the platform's clock, with the fake lines or the device's own.
  std::unique_ptr<LinkPort> open(HeadlessPlatform& platform, bool fake_lines = true) {
    if (!fake_lines) {
      return open_serial_device(pty.device_path(), platform.clock_for_ports());
    }
    return open_serial_device(pty.device_path(), platform.clock_for_ports(),
                              [this](int) { return std::make_unique<FakeModemLines>(lines); });
  }

  PtyPeer pty;
  FakeLineState lines;
};

TEST_F(LinkSerialDevice, DsrNeverUpIsErrorTwentyFourOnTheErrorScreen) {
  // Given a modem that never raises DSR behind COM1
  lines.levels.dsr = false;
  OpeningPlatform platform([this](int, PortClock clock) {
    return open_serial_device(pty.device_path(), std::move(clock),
                              [this](int) { return std::make_unique<FakeModemLines>(lines); });
  });
  Machine machine(platform);
  platform.type("1");

  // When the program opens it from the set-up
  ::testing::internal::CaptureStderr();
  const int status = run_vesklink(machine);
  const std::string reasons = ::testing::internal::GetCapturedStderr();

  // Then it has waited ten seconds for DSR, and error 24 is on the error screen
  EXPECT_EQ(status, 1);
  EXPECT_EQ(platform.last_words(), error_screen_words(kDeviceTimeout));
  EXPECT_GE(platform.now_ms(), kDsrWaitMs);
  EXPECT_NE(reasons.find("DSR did not come up"), std::string::npos) << reasons;
  EXPECT_FALSE(lines.dtr_rts);  // hung up again
}

TEST_F(LinkSerialDevice, CtsFallingWhilePlayIsSentIsErrorTwentyFourOnTheErrorScreen) {
  // Given this side opening, with sound off so that nothing pumps between the last key and
  // "PLAY", and CTS falling after the third byte of it
  LinkRun run(1, LinkRun::OtherSide::attached_by_the_test);
  run.platform.attach_link_port(1, open(run.platform));
  run.platform.type("S").type(kLinkPlacement.substr(0, 9));
  run.platform.then([this] {
    lines.reads = 0;
    lines.on_read = [](FakeLineState& state) { state.levels.cts = state.reads <= 3; };
  });
  run.platform.type(kLinkPlacement.substr(9));

  ::testing::internal::CaptureStderr();
  run.run();
  const std::string reasons = ::testing::internal::GetCapturedStderr();

  expect_error_screen(run, kDeviceTimeout);
  EXPECT_EQ(pty.receive(3), "PLA");
  EXPECT_EQ(pty.receive(1, std::chrono::milliseconds(50)), "");
  EXPECT_NE(reasons.find("CTS not up"), std::string::npos) << reasons;
}

TEST_F(LinkSerialDevice, FarSideClosingWhilePlacingLosesTheLineWithinASecond) {
  LinkRun run(0, LinkRun::OtherSide::attached_by_the_test);
  run.platform.attach_link_port(1, open(run.platform, false));
  double closed_at_ms = 0;
  run.platform.type("A0").then([&] {
    pty.hang_up();
    closed_at_ms = run.platform.now_ms();
  });
  run.platform.pause(20000).type(kLinkPlacement.substr(2));

  ::testing::internal::CaptureStderr();
  run.run();
  const std::string reasons = ::testing::internal::GetCapturedStderr();

  expect_connection_lost(run);
  const auto& record = run.platform.line_record();
  ASSERT_EQ(record.size(), 1U);
  EXPECT_EQ(record.back().bytes, "AT Z\r");
  EXPECT_GE(record.back().at_ms, closed_at_ms);
  EXPECT_LT(record.back().at_ms, closed_at_ms + 1000);
  EXPECT_NE(reasons.find("the device has gone"), std::string::npos) << reasons;
}

TEST_F(LinkSerialDevice, FarSideClosingWhileChoosingLosesTheLineAtTheReadAfterTheShot) {
  LinkRun run(1, LinkRun::OtherSide::attached_by_the_test);
  run.platform.attach_link_port(1, open(run.platform, false));
  run.platform.type(kLinkPlacement).then([this] { pty.hang_up(); }).pause(5000).type("D4");

  ::testing::internal::CaptureStderr();
  run.run();
  ::testing::internal::GetCapturedStderr();

  expect_connection_lost(run);
  EXPECT_EQ(run.platform.bytes_written(), "PLAY\r 34 \rAT Z\r");
  EXPECT_EQ(run.platform.bytes_taken(), "");
}

TEST_F(LinkSerialDevice, CarrierFallingAfterTheAnswerLosesTheLineOnceTheAnswerIsRead) {
  // Given the carrier up, and the answer arriving just before it falls while this side chooses
  lines.levels.carrier = true;
  LinkRun run(1, LinkRun::OtherSide::attached_by_the_test);
  run.platform.attach_link_port(1, open(run.platform));
  run.platform.type(kLinkPlacement).then([this] {
    pty.send("M\r");
    lines.levels.carrier = false;
  });
  run.platform.type("D4");

  run.run();

  // Then the answer is read as a miss, and the wait for the other side's shot finds the drop
  expect_connection_lost(run);
  EXPECT_EQ(run.platform.bytes_taken(), "M\r");
  EXPECT_EQ(run.state.game.computer_grid[34], kMissed);
  EXPECT_EQ(pty.receive(15), "PLAY\r 34 \rAT Z\r");
}

// --- The other side's connection vanishing under the built-in modem. ---

// A listening socket on the loopback address, at a port the system chose.
class LoopbackListener {
 public:
  LoopbackListener() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(socket_, 1) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~LoopbackListener() { ::close(socket_); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int port() const { return port_; }
  // A caller waiting now, or -1.
  int accept_waiting() {
    pollfd watched{socket_, POLLIN, 0};
    if (::poll(&watched, 1, 0) != 1) {
      return -1;
    }
    return ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// Closes a connection so that the other side sees it reset at once.
void reset_connection(int socket) {
  const linger abortive{1, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  ::close(socket);
}

std::string receive_waiting(int socket) {
  std::string bytes;
  char buffer[512];
  for (ssize_t count = 0; (count = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

TEST(TcpConnectionVanishing, SendingIntoAResetConnectionFailsWithoutASignal) {
  // Given a call over loopback whose other end is reset
  LoopbackListener listener;
  ASSERT_NE(listener.port(), 0);
  TcpNetwork network;
  auto call = network.call("127.0.0.1", listener.port());
  int far_end = -1;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((call->poll() == CallProgress::pending || far_end < 0) &&
         std::chrono::steady_clock::now() < give_up) {
    if (far_end < 0) {
      far_end = listener.accept_waiting();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(far_end, 0);
  ASSERT_EQ(call->poll(), CallProgress::connected);
  auto connection = call->take_connection();
  reset_connection(far_end);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // When the connection is sent to again and again (the second send on a reset socket is the
  // one that raises SIGPIPE unless told not to)
  std::optional<std::size_t> sent = 0;
  for (int attempt = 0; attempt < 5 && sent; ++attempt) {
    sent = connection->send("AGAIN\r");
  }

  // Then the process is still here and the connection says it is broken
  EXPECT_FALSE(sent.has_value());
  EXPECT_TRUE(connection->receive(100).ended);
}

struct VanishingCase {
  const char* name;
  // Closes the other side's end of the call; it may read what came first.
  std::function<void(int far_end)> vanish;
};

void PrintTo(const VanishingCase& vanishing, std::ostream* out) {
  *out << vanishing.name;
}

class LinkConnectionVanishing : public ::testing::TestWithParam<VanishingCase> {};

TEST_P(LinkConnectionVanishing, UnderTheShotBeingSentIsNoSignalButTheLostLine) {
  // Given a call placed by this side's built-in modem to a socket the test holds
  LoopbackListener listener;
  ASSERT_NE(listener.port(), 0);
  LinkRun run(1, LinkRun::OtherSide::attached_by_the_test);
  run.platform.attach_link_port(1, make_built_in_modem_port(run.platform.clock_for_ports(), 0));
  LinkPort& port = run.platform.open_link_port(1);
  port.write("ATE0DT127.0.0.1:" + std::to_string(listener.port()) + "\r");
  std::string modem_said;
  int far_end = -1;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((far_end < 0 || modem_said.find("CONNECT\r\n") == std::string::npos) &&
         std::chrono::steady_clock::now() < give_up) {
    run.platform.idle();
    modem_said += port.take(port.waiting());
    if (far_end < 0) {
      far_end = listener.accept_waiting();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ASSERT_GE(far_end, 0);
  ASSERT_NE(modem_said.find("CONNECT\r\n"), std::string::npos) << modem_said;
  run.platform.clear_line_record();

  // When the other end goes away between the two keys of this side's first shot, so that the
  // modem first learns of it by sending the shot
  run.platform.type(kLinkPlacement).type("D");
  run.platform.then([&] { GetParam().vanish(far_end); });
  run.platform.type("4");
  run.run();

  // Then the program was not killed, and the read of the answer found the line lost
  expect_connection_lost(run);
  EXPECT_EQ(run.platform.bytes_written(), "PLAY\r 34 \rAT Z\r");
  EXPECT_EQ(run.platform.bytes_taken(), "");
}

INSTANTIATE_TEST_SUITE_P(BuiltInModem, LinkConnectionVanishing,
                         ::testing::Values(VanishingCase{"Reset", reset_connection},
                                           VanishingCase{"ClosedAfterReadingPlay",
                                                         [](int far_end) {
                                                           EXPECT_EQ(receive_waiting(far_end),
                                                                     "PLAY\r");
                                                           ::close(far_end);
                                                         }}),
                         [](const ::testing::TestParamInfo<VanishingCase>& case_info) {
                           return case_info.param.name;
                         });

}  // namespace
}  // namespace vesk
