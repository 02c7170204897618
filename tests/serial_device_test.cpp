/*
 * Tests opening a serial device, moving bytes through the resulting port and reporting its
 * failures. The port runs on a virtual clock, so long waits cost no real time, while its bytes
 * travel through a pseudo-terminal whose far side the test plays. To receive, a test sends from
 * the far side, calls service() to bring the bytes into the port's queue, moves the clock on and
 * then takes them, because a queued byte is held back until its line time has passed.
 * Modem-control lines come from a fake whose state the test shares with the port. The reader of
 * line-error marks is tested alone, on plain strings.
 */
#include "link/transport/serial_device.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/errors.h"
#include "link/transport/input_queue.h"
#include "tests/support/fake_modem_lines.h"
#include "tests/support/pty_peer.h"
#include "tests/support/temporary_folder.h"

namespace vesk {
namespace {

using namespace std::string_literals;

// The clock's step is also the precision of the timing tests: a wait may end up to one step late,
// so their upper bounds allow two steps.
constexpr double kPauseMs = 10.0;
constexpr double kByteMs = InputQueue::kByteMs;

// Virtual time that moves only when the port pauses, or when the test moves it.
struct ManualClock {
  double now_ms = 0;
  int pauses = 0;

  // Both functions capture `this`, so the clock must stay in place and outlive the port that was
  // given them.
  PortClock port_clock() {
    return PortClock{[this] { return now_ms; },
                     [this] {
                       // A wait without end fails the test instead of hanging it.
                       if (++pauses > 1'000'000) {
                         // 1 000 000 pauses of 10 ms make the 10 000 seconds. This is no
                         // ProgramError, so error_number() lets it through and the test fails
                         // instead of taking it for a device error.
                         throw std::runtime_error("still waiting after 10 000 virtual seconds");
                       }
                       now_ms += kPauseMs;
                     }};
  }
};

// The number of the ProgramError that `action` throws, or 0 when it throws none.
int error_number(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramError& error) {
    // Other exception types are not caught here and reach the test framework.
    return error.number();
  }
  return 0;
}

// What opening a device did: the error number (0: it opened) and what went to standard error.
struct OpenAttempt {
  int number = 0;
  std::string error_output;
};

OpenAttempt open_here(const std::string& path) {
  // Must outlive the port. The opened port is a temporary inside the lambda below, so it is gone
  // before the clock is.
  ManualClock clock;
  ::testing::internal::CaptureStderr();
  const int number = error_number([&] { open_serial_device(path, clock.port_clock()); });
  return OpenAttempt{number, ::testing::internal::GetCapturedStderr()};
}

// An exit status of the child that must differ from each error number opening can give, or a real
// failure would be taken for "could not drop root" and skipped.
constexpr int kCannotDropRoot = 77;
constexpr uid_t kNobody = 65534;

// Root may open anything: the attempt is made by a child that has given root up.
std::optional<OpenAttempt> open_as_nobody(const std::string& path) {
  int output[2];
  if (pipe(output) != 0) {
    return std::nullopt;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(output[0]);
    // The child's messages go into the pipe, since the parent's capture of standard error cannot
    // collect them from another process.
    dup2(output[1], STDERR_FILENO);
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      // _exit rather than exit, so the child does not run the exit handlers or flush the stdio
      // buffers it inherited from the test program.
      _exit(kCannotDropRoot);
    }
    ManualClock clock;
    // The error number travels as the exit status, which keeps 8 bits, so it must lie between 0
    // and 255.
    _exit(error_number([&] { open_serial_device(path, clock.port_clock()); }));
  }
  // The parent has to close its copy of the writing end, or the read loop below would never see
  // the end of the output.
  close(output[1]);
  OpenAttempt attempt;
  char buffer[512];
  // Reading to the end comes before waitpid: a child blocked on a full pipe would never exit.
  for (ssize_t count = 0; (count = read(output[0], buffer, sizeof buffer)) > 0;) {
    attempt.error_output.append(buffer, static_cast<std::size_t>(count));
  }
  close(output[0]);
  int status = 0;
  // A failed fork is tested first, because waitpid(-1) would wait for any child. A child ended by
  // a signal has no exit status and also counts as no attempt.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) == kCannotDropRoot) {
    return std::nullopt;
  }
  attempt.number = WEXITSTATUS(status);
  return attempt;
}

// --- Paths that are no serial device. ---

struct BadPath {
  std::string name;
  // The path to open, made inside a fresh folder.
  std::function<std::string(const std::filesystem::path& folder)> make;
  // Text that must appear in the message on standard error, next to the path itself.
  std::string reason;
};

// googletest finds this by the argument's type and uses it to show a parameter in its messages, in
// place of a dump of its bytes.
void PrintTo(const BadPath& test_case, std::ostream* out) {
  *out << test_case.name;
}

class SerialDeviceBadPath : public ::testing::TestWithParam<BadPath> {
 protected:
  const testing::TemporaryFolder folder{"vesk-serial"};
};

TEST_P(SerialDeviceBadPath, IsDeviceUnavailableWithTheReasonOnStandardError) {
  const std::string path = GetParam().make(folder.path());

  const OpenAttempt attempt = open_here(path);

  EXPECT_EQ(attempt.number, kDeviceUnavailable);
  EXPECT_NE(attempt.error_output.find(path), std::string::npos) << attempt.error_output;
  EXPECT_NE(attempt.error_output.find(GetParam().reason), std::string::npos)
      << attempt.error_output;
  // One newline means the whole report is a single line.
  EXPECT_EQ(std::count(attempt.error_output.begin(), attempt.error_output.end(), '\n'), 1)
      << attempt.error_output;
}

INSTANTIATE_TEST_SUITE_P(
    SerialDeviceOpening, SerialDeviceBadPath,
    ::testing::Values(
        BadPath{"Missing", [](const auto& folder) { return (folder / "ttyUSB7").string(); },
                "no such device"},
        BadPath{"Folder", [](const auto& folder) { return folder.string(); }, "a folder"},
        BadPath{"PlainFile",
                [](const auto& folder) {
                  const auto path = folder / "modem.txt";
                  // The stream is a temporary, so the file is written and closed at the end of
                  // this statement, before the path is opened as a device.
                  std::ofstream(path) << "AT Z\r";
                  return path.string();
                },
                "not a serial device"},
        BadPath{"DeviceThatIsNoTerminal", [](const auto&) { return "/dev/null"s; },
                "not a terminal"}),
    [](const ::testing::TestParamInfo<BadPath>& case_info) { return case_info.param.name; });

TEST(SerialDeviceOpening, DeviceWithoutPermissionTellsToJoinTheDialoutGroup) {
  PtyPeer peer;
  // Mode 0 shuts out the owner too, but not root, which is why root needs the child process below.
  ASSERT_EQ(chmod(peer.device_path().c_str(), 0), 0);

  const std::optional<OpenAttempt> attempt =
      geteuid() == 0 ? open_as_nobody(peer.device_path()) : open_here(peer.device_path());
  if (!attempt) {
    GTEST_SKIP() << "running as root and cannot give root up here";
  }

  EXPECT_EQ(attempt->number, kDeviceUnavailable);
  EXPECT_NE(attempt->error_output.find(peer.device_path()), std::string::npos)
      << attempt->error_output;
  EXPECT_NE(attempt->error_output.find("dialout"), std::string::npos) << attempt->error_output;
}

// --- A pseudo-terminal: no modem-control lines, a fake modem on its far side. ---

class SerialDevicePty : public ::testing::Test {
 protected:
  ManualClock clock;
  PtyPeer peer;
  // Declared last so that it is opened after the clock and the peer exist and destroyed before
  // them.
  std::unique_ptr<LinkPort> port = open_serial_device(peer.device_path(), clock.port_clock());
};

TEST_F(SerialDevicePty, LineIsRawAt300Bits8N1WithLineErrorsMarked) {
  const termios settings = peer.near_side_settings();

  EXPECT_EQ(cfgetispeed(&settings), B300);
  EXPECT_EQ(cfgetospeed(&settings), B300);
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD | HUPCL),
            static_cast<tcflag_t>(CLOCAL | CREAD | HUPCL));
  // Each of these flags would swallow, change or act on input bytes, such as turning CR into LF or
  // treating XOFF as a stop signal.
  EXPECT_EQ(
      settings.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | IGNBRK | BRKINT | IGNPAR),
      0u);
  // With PARMRK set and ISTRIP clear, the terminal driver reports a bad byte as \xff \0 and the
  // byte, and doubles a genuine \xff. LineMarkReader undoes this.
  EXPECT_EQ(settings.c_iflag & (PARMRK | INPCK), static_cast<tcflag_t>(PARMRK | INPCK));
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
}

TEST_F(SerialDevicePty, HasNoModemLinesSoNothingWaits) {
  port->write("AT Z\r");

  // With no CTS or DSR to check, the write must not pause even once.
  EXPECT_EQ(clock.pauses, 0);
  EXPECT_EQ(peer.receive(5), "AT Z\r");
}

TEST_F(SerialDevicePty, BurstFromTheModemComesOutOneByteAtTheLinePace) {
  const std::string burst = "\r\nRING\r\n\r\nCONNECT\r\n";
  peer.send(burst);
  port->service();

  std::string taken;
  for (std::size_t index = 0; index < burst.size(); ++index) {
    // Each byte is whole one byte time after the one before it.
    const double due_ms = static_cast<double>(index + 1) * kByteMs;
    // Looks 1 ms before and 1 ms after the due time. For index 2 that is around 3 * kByteMs:
    // nothing is ready before, and one byte after, although the whole burst was queued at time 0.
    clock.now_ms = due_ms - 1.0;
    EXPECT_EQ(port->waiting(), 0u) << "byte " << index << " came early";
    clock.now_ms = due_ms + 1.0;
    EXPECT_EQ(port->waiting(), 1u) << "at byte " << index;
    taken += port->take(burst.size());
  }
  EXPECT_EQ(taken, burst);
}

// The `s` suffix on the literal matters: without it the string would end at its first NUL.
TEST_F(SerialDevicePty, EveryByteValuePassesUnchangedBothWays) {
  // Line ends, tab, end-of-file, XON and XOFF, and what looks like a line-error mark.
  const std::string bytes = "OK\r\n\t\x1a\x11\x13\xff\0\0 \xff\xff end"s;

  port->write(bytes);
  EXPECT_EQ(peer.receive(bytes.size()), bytes);

  peer.send(bytes);
  port->service();
  // Far beyond the line time of these 18 bytes, so one take() returns them all.
  clock.now_ms = 10'000;
  EXPECT_EQ(port->take(100), bytes);
}

TEST_F(SerialDevicePty, ClosingTheFarSideLosesTheLineAfterTheBytesBeforeIt) {
  peer.send("LAST\r");
  port->service();

  peer.hang_up();
  ::testing::internal::CaptureStderr();
  port->service();
  ::testing::internal::GetCapturedStderr();

  // The drop is known at once, but the line does not count as lost until the queued bytes have
  // been taken.
  EXPECT_TRUE(port->carrier_dropped());
  EXPECT_FALSE(port->line_lost());
  clock.now_ms = 10'000;
  EXPECT_EQ(port->take(100), "LAST\r");
  EXPECT_TRUE(port->line_lost());
  // On a lost line, writing, servicing and closing are quiet and throw no ProgramError.
  EXPECT_EQ(error_number([&] {
              port->write("AT Z\r");
              port->service();
              port->close();
            }),
            0);
}

TEST_F(SerialDevicePty, WriteToAFarSideThatHasClosedDropsTheLine) {
  peer.hang_up();

  ::testing::internal::CaptureStderr();
  const int number = error_number([&] { port->write("AT Z\r"); });
  ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(number, 0);
  EXPECT_TRUE(port->carrier_dropped());
  // Nothing was queued here, so the line is lost immediately, unlike in the test above.
  EXPECT_TRUE(port->line_lost());
}

TEST_F(SerialDevicePty, CloseSendsWhatWasWrittenAndHappensOnce) {
  port->write("AT Z\r");

  port->close();
  port->close();
  // After closing, write() and service() have no effect and raise no error; the last check finds
  // no byte of "more".
  port->write("more");
  port->service();

  EXPECT_EQ(peer.receive(5), "AT Z\r");
  EXPECT_EQ(peer.receive(1, std::chrono::milliseconds(50)), "");
}

TEST_F(SerialDevicePty, BurstLongerThanTheQueueWaitsOnTheLineWhileTheProgramReads) {
  std::string burst;
  for (int index = 0; index < 6000; ++index) {
    // The letters repeat every 26 bytes (index 25 is Z, index 26 is A again), so a lost or swapped
    // byte shows up in the comparison.
    burst += static_cast<char>('A' + index % 26);
  }
  peer.send_without_waiting(burst);

  std::string taken;
  // Real time, because the virtual clock cannot stop a loop in which the bytes fail to arrive.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (taken.size() < burst.size() && std::chrono::steady_clock::now() < deadline) {
    port->service();
    // One byte time per round lets one more byte come due, so the reader keeps pace and room
    // appears in the queue for what still waits in the terminal.
    clock.now_ms += kByteMs;
    taken += port->take(InputQueue::kCapacity);
  }
  EXPECT_EQ(taken, burst);
}

TEST_F(SerialDevicePty, FullQueueThatTheProgramLeavesUnreadOverflows) {
  peer.send_without_waiting(std::string(5000, 'x'));

  int number = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (number == 0 && std::chrono::steady_clock::now() < deadline) {
    number = error_number([&] { port->service(); });
    // Nothing is taken, so the queue stays full however far the clock moves. Overflow must not be
    // reported before a full queue's worth of line time has passed.
    clock.now_ms += 1000.0;
  }
  EXPECT_EQ(number, kBufferOverflow);
  EXPECT_GE(clock.now_ms, InputQueue::kCapacity * kByteMs);
}

TEST_F(SerialDevicePty, FarSideThatTakesNothingIsDeviceTimeout) {
  // 8 MiB, far more than the kernel holds for a terminal nobody reads, so the write is bound to
  // stall.
  const std::string flood(8 * 1024 * 1024, 'x');

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(error_number([&] { port->write(flood); }), kDeviceTimeout);
  ::testing::internal::GetCapturedStderr();
  // The far side's kernel buffers may still take a little while the port waits.
  EXPECT_GE(clock.now_ms, kWriteStallMs);
  EXPECT_LT(clock.now_ms, 2 * kWriteStallMs);
}

// --- The marks a device puts in its input. ---

struct MarkCase {
  std::string name;
  // The pieces are fed in turn to one reader, so a mark may be cut at any point between them.
  std::vector<std::string> reads;
  std::string bytes;
  // The error that ends the input, or none when all of it is read.
  LineError error;
};

void PrintTo(const MarkCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

class LineMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(LineMarks, AreTakenOutOfTheInput) {
  // One reader for all pieces: it has to remember an unfinished mark from one read to the next.
  LineMarkReader reader;
  MarkedInput total;
  for (const std::string& raw : GetParam().reads) {
    const MarkedInput part = reader.read(raw);
    total.bytes += part.bytes;
    total.error = part.error;
    // Input ends at the first error, so later pieces are not read. In "NothingAfterTheError", A is
    // kept, \xff \0 z is the mark with its bad byte, B is dropped and "more" is never passed in.
    if (part.error != LineError::none) {
      break;
    }
  }
  EXPECT_EQ(total.bytes, GetParam().bytes);
  EXPECT_EQ(static_cast<int>(total.error), static_cast<int>(GetParam().error));
}

// \xff \xff stands for one \xff, \xff \0 \0 for a break, and \xff \0 with another byte for a
// framing or parity error. Literals are split before B because a hex escape would take that letter
// as a further digit.
INSTANTIATE_TEST_SUITE_P(
    LineMarkReader, LineMarks,
    ::testing::Values(
        MarkCase{"PlainBytes", {"AT Z\r"}, "AT Z\r", LineError::none},
        MarkCase{"DoubledMarkIsOneByte",
                 {"A\xff\xff"
                  "B"},
                 "A\xff"
                 "B",
                 LineError::none},
        MarkCase{"DoubledMarkSplitOverTwoReads",
                 {"A\xff",
                  "\xff"
                  "B"},
                 "A\xff"
                 "B",
                 LineError::none},
        MarkCase{"BreakAfterBytes", {"OK\xff\0\0"s}, "OK", LineError::break_signal},
        MarkCase{
            "BreakSplitOverThreeReads", {"OK\xff", "\0"s, "\0"s}, "OK", LineError::break_signal},
        MarkCase{"FramingOrParityError", {"\xff\0x"s}, "", LineError::framing_or_parity},
        MarkCase{
            "NothingAfterTheError", {"A\xff\0zB"s, "more"}, "A", LineError::framing_or_parity}),
    [](const ::testing::TestParamInfo<MarkCase>& case_info) { return case_info.param.name; });

// --- A device with modem-control lines, played by a fake, its bytes over a pseudo-terminal. ---

class SerialDeviceLines : public ::testing::Test {
 protected:
  // The port gets its own FakeModemLines, built on the fixture's `lines`, so a test can change
  // levels or hooks after opening and the port sees it.
  std::unique_ptr<LinkPort> open() {
    return open_serial_device(peer.device_path(), clock.port_clock(),
                              [this](int) { return std::make_unique<FakeModemLines>(lines); });
  }

  ManualClock clock;
  PtyPeer peer;
  FakeLineState lines;
};

struct DsrCase {
  std::string name;
  // Virtual time at which DSR comes up; empty means it never does.
  std::optional<double> rises_at_ms;
  int error;
};

void PrintTo(const DsrCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

// Uses WithParamInterface because the fixture already derives from Test, and TestWithParam would
// bring in a second Test base.
class SerialDeviceDsr : public SerialDeviceLines, public ::testing::WithParamInterface<DsrCase> {};

TEST_P(SerialDeviceDsr, IsWaitedForTenSecondsAfterRaisingDtrAndRts) {
  const std::optional<double> rises_at_ms = GetParam().rises_at_ms;
  bool raised_before_first_read = false;
  // The hook runs as the port reads its lines and sets DSR from the virtual time. It also notes
  // whether DTR and RTS were already up at the first read.
  lines.on_read = [&](FakeLineState& state) {
    raised_before_first_read = raised_before_first_read || (state.reads == 1 && state.dtr_rts);
    state.levels.dsr = rises_at_ms && clock.now_ms >= *rises_at_ms;
  };

  std::unique_ptr<LinkPort> port;
  ::testing::internal::CaptureStderr();
  const int number = error_number([&] { port = open(); });
  ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(number, GetParam().error);
  EXPECT_TRUE(raised_before_first_read);
  // A line rising at 9900 ms must let the open end from 9900 to just under 9920 ms; one that never
  // rises must end it within two pauses after kDsrWaitMs.
  const double opened_at_ms = rises_at_ms.value_or(kDsrWaitMs);
  EXPECT_GE(clock.now_ms, opened_at_ms);
  EXPECT_LT(clock.now_ms, opened_at_ms + 2 * kPauseMs);
  // A port that failed to open is closed again: it hangs up.
  EXPECT_EQ(lines.dtr_rts, number == 0);
}

INSTANTIATE_TEST_SUITE_P(SerialDeviceLines, SerialDeviceDsr,
                         ::testing::Values(DsrCase{"UpAtOnce", 0.0, 0},
                                           DsrCase{"UpJustInTime", 9900.0, 0},
                                           DsrCase{"NeverUp", std::nullopt, kDeviceTimeout}),
                         [](const ::testing::TestParamInfo<DsrCase>& case_info) {
                           return case_info.param.name;
                         });

struct FallingLine {
  std::string name;
  // A pointer to member, so one test body can drop either line.
  bool ModemLineLevels::*line;
};

void PrintTo(const FallingLine& test_case, std::ostream* out) {
  *out << test_case.name;
}

class SerialDeviceFallingLine : public SerialDeviceLines,
                                public ::testing::WithParamInterface<FallingLine> {};

TEST_P(SerialDeviceFallingLine, MidWriteIsDeviceTimeoutAfterOneSecond) {
  auto port = open();
  // Opening has read the lines already; counting restarts so that the hook counts the reads of the
  // write alone.
  lines.reads = 0;
  const auto line = GetParam().line;
  lines.on_read = [line](FakeLineState& state) {
    // Reads 1 to 3 find the line up and let A, B and C go. The fourth finds it down, so D waits
    // until the timeout and nothing more is sent.
    if (state.reads > 3) {
      state.levels.*line = false;
    }
  };

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(error_number([&] { port->write("ABCDEF"); }), kDeviceTimeout);
  ::testing::internal::GetCapturedStderr();

  EXPECT_GE(clock.now_ms, kSendWaitMs);
  EXPECT_LT(clock.now_ms, kSendWaitMs + 2 * kPauseMs);
  EXPECT_EQ(peer.receive(3), "ABC");
  EXPECT_EQ(peer.receive(1, std::chrono::milliseconds(50)), "");
}

INSTANTIATE_TEST_SUITE_P(SerialDeviceLines, SerialDeviceFallingLine,
                         ::testing::Values(FallingLine{"Cts", &ModemLineLevels::cts},
                                           FallingLine{"Dsr", &ModemLineLevels::dsr}),
                         [](const ::testing::TestParamInfo<FallingLine>& case_info) {
                           return case_info.param.name;
                         });

TEST_F(SerialDeviceLines, CtsBackWithinASecondSendsEverything) {
  auto port = open();
  // CTS is down from the start of the write and returns at 900 ms, inside the allowed wait, so the
  // write is delayed but complete.
  lines.on_read = [this](FakeLineState& state) { state.levels.cts = clock.now_ms >= 900.0; };

  port->write("AT Z\r");

  EXPECT_EQ(peer.receive(5), "AT Z\r");
  EXPECT_GE(clock.now_ms, 900.0);
  EXPECT_LT(clock.now_ms, 900.0 + 2 * kPauseMs);
}

TEST_F(SerialDeviceLines, DtrAndRtsAreUpFromOpeningToClosing) {
  auto port = open();
  EXPECT_TRUE(lines.dtr_rts);

  port->close();

  EXPECT_FALSE(lines.dtr_rts);
}

TEST_F(SerialDeviceLines, CarrierFallingAfterItWasUpDropsTheLineAfterTheBytesBeforeIt) {
  auto port = open();
  lines.levels.carrier = true;
  // The port has to see the carrier up once, because a drop is a fall from up to down.
  port->service();
  EXPECT_FALSE(port->carrier_dropped());

  peer.send("LAST\r");
  lines.levels.carrier = false;
  // This call sees the fall and still collects "LAST\r". What arrives afterwards, "NO CARRIER\r",
  // is not handed to the program.
  port->service();
  peer.send("NO CARRIER\r");
  port->service();

  EXPECT_TRUE(port->carrier_dropped());
  clock.now_ms = 10'000;
  EXPECT_EQ(port->take(100), "LAST\r");
  EXPECT_TRUE(port->line_lost());
}

// The carrier is down throughout, as it is while a modem answers commands before a call, and that
// must not end the line.
TEST_F(SerialDeviceLines, CarrierThatNeverCameUpIsNoDrop) {
  auto port = open();

  peer.send("OK\r");
  port->service();
  port->service();

  EXPECT_FALSE(port->carrier_dropped());
  clock.now_ms = 10'000;
  EXPECT_EQ(port->take(100), "OK\r");
}

TEST_F(SerialDeviceLines, ModemHearsTheResetAfterTheCarrierDropped) {
  auto port = open();
  lines.levels.carrier = true;
  port->service();
  lines.levels.carrier = false;
  port->service();
  ASSERT_TRUE(port->carrier_dropped());

  // A dropped carrier ends the input but not the output: the modem is still there and can be given
  // commands.
  port->write("AT Z\r");

  EXPECT_EQ(peer.receive(5), "AT Z\r");
}

TEST_F(SerialDeviceLines, LinesThatCanNoLongerBeReadLoseTheLine) {
  auto port = open();
  lines.readable = false;

  ::testing::internal::CaptureStderr();
  // Failing to read the lines is treated as a lost line, not as an error: neither this call nor
  // the write after it may throw.
  port->service();
  const int number = error_number([&] { port->write("AT Z\r"); });
  ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(port->line_lost());
  EXPECT_EQ(number, 0);
}

}  // namespace
}  // namespace vesk
