// The link port as the environment sets it, when the setting is wrong: VESK_COM1 naming no
// serial device, VESK_MODEM_PORT malformed or taken, VESK_MEETING no address. Each says why on
// standard error; a device that cannot be opened is error 68 on the error screen, a modem
// without a port to answer on says "ERROR" to the S0 command, as does one whose meeting
// service has no valid address (where dialling a number gives "NO CARRIER"). And VESK_MEETING
// read as a service's address, and used.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "display/errors.h"
#include "link/transport/port_settings.h"
#include "link/vesklink.h"
#include "tests/support/last_words.h"
#include "tests/support/loopback_tcp.h"
#include "tests/support/meeting_service_process.h"
#include "tests/support/opening_platform.h"
#include "tests/support/pty_peer.h"
#include "tests/support/temporary_folder.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using testing::error_screen_words;
using testing::OpeningPlatform;

// Sets an environment variable for one test, putting the environment back afterwards.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const std::string& value) : name_(name) {
    if (const char* before = std::getenv(name)) {
      before_ = before;
    }
    setenv(name, value.c_str(), 1);
  }
  ~EnvironmentSetting() {
    if (before_) {
      setenv(name_, before_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// Virtual time for a port: it moves only as the test reads.
struct SteppingClock {
  double now_ms = 0;
  PortClock port_clock() {
    return PortClock{[this] { return now_ms; }, [this] { now_ms += 10; }};
  }
};

// What the port said by the time it has said `ending`, within a minute of virtual time.
std::string read_until(LinkPort& port, SteppingClock& clock, const std::string& ending) {
  std::string said;
  for (int step = 0; step < 6000 && said.find(ending) == std::string::npos; ++step) {
    clock.now_ms += 10;
    port.service();
    said += port.take(port.waiting());
  }
  return said;
}

// --- VESK_COM1 naming something that is no serial device. ---

struct DevicePathCase {
  const char* name;
  std::function<std::string(const fs::path& folder)> make;
  std::string reason;
};

void PrintTo(const DevicePathCase& path_case, std::ostream* out) {
  *out << path_case.name;
}

class ConfiguredSerialDevice : public ::testing::TestWithParam<DevicePathCase> {
 protected:
  const testing::TemporaryFolder folder{"vesk-com"};
};

TEST_P(ConfiguredSerialDevice, IsErrorSixtyEightOnTheErrorScreenWithTheReasonOnStandardError) {
  // Given COM1 set to the path
  const std::string path = GetParam().make(folder.path());
  const EnvironmentSetting com1("VESK_COM1", path);
  OpeningPlatform platform(open_configured_link_port);
  Machine machine(platform);
  platform.type("1");

  // When the set-up opens COM1
  ::testing::internal::CaptureStderr();
  const int status = run_vesklink(machine);
  const std::string reasons = ::testing::internal::GetCapturedStderr();

  // Then the error screen shows 68 and standard error says which path and why
  EXPECT_EQ(status, 1);
  EXPECT_EQ(platform.last_words(), error_screen_words(68));
  EXPECT_NE(reasons.find(path), std::string::npos) << reasons;
  EXPECT_NE(reasons.find(GetParam().reason), std::string::npos) << reasons;
}

INSTANTIATE_TEST_SUITE_P(
    LinkPortSettings, ConfiguredSerialDevice,
    ::testing::Values(
        DevicePathCase{"MissingPath",
                       [](const fs::path& folder) { return (folder / "ttyS9").string(); },
                       "no such device"},
        DevicePathCase{"Folder", [](const fs::path& folder) { return folder.string(); },
                       "a folder"},
        DevicePathCase{"PlainFile",
                       [](const fs::path& folder) {
                         std::ofstream(folder / "modem") << "OK\r\n";
                         return (folder / "modem").string();
                       },
                       "not a serial device"},
        DevicePathCase{"RelativePathToNothing",
                       [](const fs::path&) { return std::string("ttyS9"); }, "no such device"}),
    [](const ::testing::TestParamInfo<DevicePathCase>& case_info) { return case_info.param.name; });

TEST(LinkPortSettings, ADeviceWithoutPermissionIsErrorSixtyEightAndNamesTheDialoutGroup) {
  // Given COM1 set to a pseudo-terminal nobody may open, tried by a process that is not root
  PtyPeer device;
  ASSERT_EQ(chmod(device.device_path().c_str(), 0), 0);
  const EnvironmentSetting com1("VESK_COM1", device.device_path());
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  constexpr int kCannotDropRoot = 77;
  constexpr uid_t kNobody = 65534;
  const pid_t child = fork();
  if (child == 0) {
    close(output[0]);
    dup2(output[1], STDERR_FILENO);
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(kCannotDropRoot);
    }
    try {
      SteppingClock clock;
      open_configured_link_port(1, clock.port_clock());
    } catch (const ProgramError& error) {
      _exit(error.number());
    }
    _exit(0);
  }
  close(output[1]);
  std::string reasons;
  char buffer[512];
  for (ssize_t count = 0; (count = read(output[0], buffer, sizeof buffer)) > 0;) {
    reasons.append(buffer, static_cast<std::size_t>(count));
  }
  close(output[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotDropRoot) {
    GTEST_SKIP() << "running as root and cannot give root up here";
  }

  // Then opening it was error 68, and standard error tells how to get permission
  EXPECT_EQ(WEXITSTATUS(status), kDeviceUnavailable);
  EXPECT_NE(reasons.find(device.device_path()), std::string::npos) << reasons;
  EXPECT_NE(reasons.find("dialout"), std::string::npos) << reasons;
}

TEST(LinkPortSettings, AnEmptyDeviceSettingIsTheBuiltInModem) {
  const EnvironmentSetting com1("VESK_COM1", "");
  SteppingClock clock;
  const auto port = open_configured_link_port(1, clock.port_clock());
  port->write("AT Z\r");
  EXPECT_EQ(read_until(*port, clock, "OK\r\n"), "AT Z\r\r\nOK\r\n");
}

// --- VESK_MODEM_PORT malformed or taken: the modem cannot answer calls. ---

struct ModemPortCase {
  const char* name;
  std::string setting;
};

void PrintTo(const ModemPortCase& port_case, std::ostream* out) {
  *out << port_case.name;
}

class MalformedModemPort : public ::testing::TestWithParam<ModemPortCase> {};

TEST_P(MalformedModemPort, SaysWhyAtOpeningAndErrorToTheRingCount) {
  const EnvironmentSetting modem_port("VESK_MODEM_PORT", GetParam().setting);

  SteppingClock clock;
  ::testing::internal::CaptureStderr();
  const auto port = open_configured_link_port(1, clock.port_clock());
  port->write("ATE0\rAT S0 = 1\r");
  const std::string said = read_until(*port, clock, "ERROR\r\n");
  const std::string reasons = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(said, "ATE0\r\r\nOK\r\n\r\nERROR\r\n");
  EXPECT_NE(
      reasons.find("VESK_MODEM_PORT is not a port number from 1 to 65535: " + GetParam().setting),
      std::string::npos)
      << reasons;
  EXPECT_NE(reasons.find("no valid TCP port"), std::string::npos) << reasons;
  // The modem works for everything else: it can still place a call's commands.
  port->write("AT\r");
  EXPECT_EQ(read_until(*port, clock, "OK\r\n"), "\r\nOK\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    LinkPortSettings, MalformedModemPort,
    ::testing::Values(ModemPortCase{"Empty", ""}, ModemPortCase{"Word", "modem"},
                      ModemPortCase{"Zero", "0"}, ModemPortCase{"AboveTheLastPort", "65536"},
                      ModemPortCase{"Negative", "-6400"}, ModemPortCase{"TrailingLetters", "6400x"},
                      ModemPortCase{"LeadingBlank", " 6400"},
                      ModemPortCase{"Huge", std::string(40, '9')}),
    [](const ::testing::TestParamInfo<ModemPortCase>& case_info) { return case_info.param.name; });

TEST(LinkPortSettings, AModemPortTakenOnAllInterfacesIsErrorToTheRingCountWithTheReason) {
  // Given a port found free and then taken by a listener on all interfaces
  const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int taken = ntohs(address.sin_port);
  const EnvironmentSetting modem_port("VESK_MODEM_PORT", std::to_string(taken));

  // When the modem is asked to answer calls
  SteppingClock clock;
  ::testing::internal::CaptureStderr();
  const auto port = open_configured_link_port(1, clock.port_clock());
  port->write("ATE0\rAT S0 = 1\r");
  const std::string said = read_until(*port, clock, "ERROR\r\n");
  const std::string reasons = ::testing::internal::GetCapturedStderr();
  ::close(holder);

  // Then it says "ERROR", and standard error names the port and why it could not be had
  EXPECT_EQ(said, "ATE0\r\r\nOK\r\n\r\nERROR\r\n");
  EXPECT_NE(reasons.find("cannot answer calls on TCP port " + std::to_string(taken)),
            std::string::npos)
      << reasons;
  EXPECT_NE(reasons.find("in use"), std::string::npos) << reasons;
}

// --- VESK_MEETING: the meeting service. ---

TEST(LinkPortSettings, MeetingServiceIsReadAsHostAndPortWithItsOwnDefaultPort) {
  const std::vector<std::pair<std::string, DialAddress>> cases = {
      {"meet.example.net", {"meet.example.net", 6401}},
      {"meet.example.net:7000", {"meet.example.net", 7000}},
      {"127.0.0.1", {"127.0.0.1", 6401}},
      {"127.0.0.1:6400", {"127.0.0.1", 6400}},
      {"[2001:db8::1]:7000", {"2001:db8::1", 7000}},
      {"[::1]", {"::1", 6401}},
      {"2001:db8::1", {"2001:db8::1", 6401}},
  };
  for (const auto& [setting, address] : cases) {
    EXPECT_EQ(meeting_service_setting(setting.c_str()), address) << setting;
  }
  EXPECT_EQ(meeting_service_setting(nullptr), std::nullopt);
  EXPECT_EQ(meeting_service_setting(""), std::nullopt) << "empty is unset";
}

class MalformedMeetingService : public ::testing::TestWithParam<ModemPortCase> {};

TEST_P(MalformedMeetingService, SaysWhyAtOpeningAndTheModemCannotReachIt) {
  const EnvironmentSetting meeting("VESK_MEETING", GetParam().setting);

  SteppingClock clock;
  ::testing::internal::CaptureStderr();
  const auto port = open_configured_link_port(1, clock.port_clock());
  port->write("ATE0\rAT S0 = 1\r");
  const std::string said = read_until(*port, clock, "ERROR\r\n");
  port->write("ATDT 482913\r");
  const std::string dialled = read_until(*port, clock, "NO CARRIER\r\n");
  const std::string reasons = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(said, "ATE0\r\r\nOK\r\n\r\nERROR\r\n");
  EXPECT_EQ(dialled, "\r\nNO CARRIER\r\n");
  EXPECT_EQ(port->status(), "no valid meeting service address");
  EXPECT_NE(reasons.find("VESK_MEETING is not host, host:port or [IPv6 address]:port of a "
                         "meeting service: " +
                         GetParam().setting),
            std::string::npos)
      << reasons;
}

INSTANTIATE_TEST_SUITE_P(
    LinkPortSettings, MalformedMeetingService,
    ::testing::Values(ModemPortCase{"Blank", " "}, ModemPortCase{"BlankInside", "meet example"},
                      ModemPortCase{"PortZero", "meet.example.net:0"},
                      ModemPortCase{"PortTooHigh", "meet.example.net:65536"},
                      ModemPortCase{"PortNotANumber", "meet.example.net:meet"},
                      ModemPortCase{"EmptyPort", "meet.example.net:"},
                      ModemPortCase{"UnclosedBracket", "[::1:6401"},
                      ModemPortCase{"BracketedName", "[meet.example.net]:6401"},
                      ModemPortCase{"Url", "http://meet.example.net/"},
                      ModemPortCase{"Digits", "482913"},
                      ModemPortCase{"TooLong", std::string(300, 'a')}),
    [](const ::testing::TestParamInfo<ModemPortCase>& case_info) { return case_info.param.name; });

TEST(LinkPortSettings, MeetingServiceSetIsWhereTheModemRegisters) {
  testing::MeetingServiceProcess service;
  ASSERT_NE(service.port(), 0) << service.log();
  const EnvironmentSetting meeting("VESK_MEETING", "127.0.0.1:" + std::to_string(service.port()));
  ::testing::internal::CaptureStderr();
  const auto port = open_configured_link_port(1, testing::steady_port_clock());
  port->write("ATE0\rAT S0 = 1\r");
  std::string said;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (said.find("\r\nOK\r\n\r\nOK\r\n") == std::string::npos &&
         std::chrono::steady_clock::now() < give_up) {
    port->service();
    said += port->take(port->waiting());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::string reasons = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "ATE0\r\r\nOK\r\n\r\nOK\r\n");
  const std::string status(port->status());
  ASSERT_EQ(status.rfind("your number is ", 0), 0U) << status;
  const std::string number = status.substr(15);
  EXPECT_NE(reasons.find("modem: your number is " + number), std::string::npos) << reasons;
  EXPECT_TRUE(service.wait_for_log("answerer " + number + " registered")) << service.log();
}

}  // namespace
}  // namespace vesk
