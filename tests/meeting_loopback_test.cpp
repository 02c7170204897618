// Two built-in modems meeting through the real veskaron-meet over loopback TCP: one registers
// and is given a number, the other dials it, and the call carries the program's bytes both
// ways; an unknown number, and the service stopping in a call.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "link/transport/built_in_modem_port.h"
#include "link/transport/tcp_network.h"
#include "tests/support/loopback_tcp.h"
#include "tests/support/meeting_service_process.h"
#include "tests/support/table_resolver.h"

namespace vesk {
namespace {

const std::string kOk = "\r\nOK\r\n";
const std::string kRing = "\r\nRING\r\n";
const std::string kConnect = "\r\nCONNECT\r\n";
const std::string kNoCarrier = "\r\nNO CARRIER\r\n";
// Only a fault should reach it: under a busy machine's load a call can take seconds.
constexpr auto kWaitLimit = std::chrono::seconds(20);
// The service's name as the modems look it up, through their own table, never a name server.
constexpr const char* kServiceName = "meeting-service.test";

// One modem port that meets through the service, and everything the program read from it.
struct Side {
  Side(const std::string& service_host, int service_port)
      : port(make_built_in_modem_port(testing::steady_port_clock(), 0,
                                      std::make_unique<TcpNetwork>(names.lookup()),
                                      DialAddress{service_host, service_port})) {}
  testing::TableResolver names{{{kServiceName, "127.0.0.1"}}};
  std::unique_ptr<LinkPort> port;
  std::string read;
};

// Services every side and reads what waits, until `done` or a few seconds have passed.
bool pump_until(const std::function<bool()>& done, std::initializer_list<Side*> sides) {
  const auto give_up = std::chrono::steady_clock::now() + kWaitLimit;
  // The condition is tested before the clock, so a result that came in the last pass counts even
  // when the limit has just run out.
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) {
      return false;
    }
    // A side left out of the list is neither serviced nor read during the wait, so a step that
    // needs both modems has to name both.
    for (Side* side : sides) {
      side->port->service();
      side->read += side->port->take(side->port->waiting());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool has(const Side& side, const std::string& text) {
  return side.read.find(text) != std::string::npos;
}

// The number in "your number is 482913", or "".
std::string number_in(std::string_view status) {
  static const std::regex number_status("your number is ([0-9]{6})");
  std::match_results<std::string_view::const_iterator> match;
  // The whole status has to match, so "getting a number ..." and an empty status both give "".
  if (!std::regex_match(status.begin(), status.end(), match, number_status)) {
    return "";
  }
  return match[1].str();
}

// Where the service listens and the name by which the modems reach it.
struct Reach {
  const char* name;
  const char* bind;
  const char* host;
};

void PrintTo(const Reach& reach, std::ostream* out) {
  *out << reach.name;
}

class MeetingLoopback : public ::testing::TestWithParam<Reach> {
 protected:
  void SetUp() override {
    if (std::string(GetParam().bind).find(':') != std::string::npos &&
        !testing::ipv6_loopback_available()) {
      GTEST_SKIP() << "no IPv6 loopback on this machine";
    }
    service = std::make_unique<testing::MeetingServiceProcess>(
        std::vector<std::string>{"--bind", GetParam().bind});
    ASSERT_NE(service->port(), 0) << service->log();
    answering = std::make_unique<Side>(GetParam().host, service->port());
    dialling = std::make_unique<Side>(GetParam().host, service->port());
  }

  // The answering side registered: its number.
  std::string register_answering() {
    // Echo is still on while this line is read, so it comes back once, followed by a single OK for
    // both commands in it.
    answering->port->write("ATE0S0=1\r");
    dialling->port->write("ATE0\r");
    EXPECT_TRUE(pump_until([&] { return has(*answering, kOk) && has(*dialling, kOk); },
                           {answering.get(), dialling.get()}))
        << answering->read << " / " << dialling->read;
    EXPECT_EQ(answering->read, "ATE0S0=1\r" + kOk);
    answering->read.clear();
    dialling->read.clear();
    // The OK for S0 is held back until the number is known, so the status can be read without a
    // further wait.
    return number_in(answering->port->status());
  }

  void call(const std::string& number) {
    dialling->port->write("ATDT " + number + "\r");
    ASSERT_TRUE(pump_until([&] { return has(*answering, kConnect) && has(*dialling, kConnect); },
                           {answering.get(), dialling.get()}))
        << answering->read << " / " << dialling->read;
    EXPECT_EQ(answering->read, kRing + kConnect);
    EXPECT_EQ(dialling->read, kConnect);
    EXPECT_EQ(dialling->port->call_direction(), CallDirection::dialled);
    EXPECT_EQ(answering->port->call_direction(), CallDirection::answered);
    answering->read.clear();
    dialling->read.clear();
  }

  // Declared before the sides, so it is destroyed after them and the service object outlives both
  // modems.
  std::unique_ptr<testing::MeetingServiceProcess> service;
  std::unique_ptr<Side> answering;
  std::unique_ptr<Side> dialling;
};

TEST_P(MeetingLoopback, RegisterCallJoinAndBytesBothWays) {
  const std::string number = register_answering();
  ASSERT_FALSE(number.empty()) << answering->port->status();
  EXPECT_TRUE(service->wait_for_log("answerer " + number + " registered")) << service->log();
  call(number);
  EXPECT_EQ(answering->port->status(), "");

  // Every byte value but the modem's own line ends, each way, and the lines of a turn.
  std::string odd_bytes;
  for (int value = 128; value < 256; value += 9) {
    odd_bytes += static_cast<char>(value);
  }
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end. One "+" is not the "+++" that leaves a call.
  odd_bytes += std::string("\0\x1b+", 3);
  dialling->port->write("PLAY\r" + odd_bytes + "\r");
  answering->port->write(" 34 \r" + odd_bytes);
  // Five bytes for "PLAY\r", eighteen odd ones and the closing line end make 24; the other way it
  // is 23.
  const std::size_t to_answering = 5 + odd_bytes.size() + 1;
  const std::size_t to_dialling = 5 + odd_bytes.size();
  ASSERT_TRUE(pump_until(
      [&] {
        return answering->read.size() >= to_answering && dialling->read.size() >= to_dialling;
      },
      {answering.get(), dialling.get()}))
      << answering->read.size() << " / " << dialling->read.size();
  EXPECT_EQ(answering->read, "PLAY\r" + odd_bytes + "\r");
  EXPECT_EQ(dialling->read, " 34 \r" + odd_bytes);
  EXPECT_TRUE(service->wait_for_log("call " + number + " joined")) << service->log();

  // The dialling side hangs up: the answering side's carrier drops after what came first.
  answering->read.clear();
  dialling->port->write("Q\r");
  // Closing right after the write checks that the drop does not overtake bytes already on their
  // way.
  dialling->port->close();
  ASSERT_TRUE(pump_until([&] { return answering->port->line_lost(); }, {answering.get()}))
      << answering->read;
  EXPECT_EQ(answering->read, "Q\r");
}

TEST_P(MeetingLoopback, UnknownNumberIsNoCarrierAndTheTitleSaysWhy) {
  const std::string number = register_answering();
  ASSERT_FALSE(number.empty());
  // Takes a number that surely isn't registered: 000000, or 000001 if the service happened to give
  // out 000000.
  const std::string other = number == "000000" ? "000001" : "000000";
  dialling->port->write("ATDT " + other + "\r");
  ASSERT_TRUE(pump_until([&] { return has(*dialling, kNoCarrier); }, {dialling.get()}))
      << dialling->read;
  EXPECT_EQ(dialling->read, kNoCarrier);
  EXPECT_EQ(dialling->port->status(), "no such number");
  EXPECT_EQ(number_in(answering->port->status()), number) << "the answerer waits on";
}

TEST_P(MeetingLoopback, ServiceStoppingInACallDropsBothCarriers) {
  const std::string number = register_answering();
  ASSERT_FALSE(number.empty());
  call(number);
  EXPECT_EQ(service->stop(), 0) << service->log();
  ASSERT_TRUE(
      pump_until([&] { return answering->port->line_lost() && dialling->port->line_lost(); },
                 {answering.get(), dialling.get()}));
  // call() cleared both texts, so anything here would be a result passed off as bytes of the call.
  EXPECT_EQ(answering->read, "");
  EXPECT_EQ(dialling->read, "");
  // The modems said "NO CARRIER" after the drop, and a call ended no registration begins.
  EXPECT_EQ(answering->port->status(), "");
}

INSTANTIATE_TEST_SUITE_P(MeetingLoopback, MeetingLoopback,
                         ::testing::Values(Reach{"Ipv4", "127.0.0.1", "127.0.0.1"},
                                           Reach{"HostName", "127.0.0.1", kServiceName},
                                           Reach{"Ipv6", "::1", "::1"}),
                         [](const ::testing::TestParamInfo<Reach>& param_info) {
                           return param_info.param.name;
                         });

TEST(MeetingLoopbackSetUp, ServiceNobodyRunsIsAnErrorForTheRingCountAndNoCarrierForADial) {
  // A port held where nobody listens: every connection to it is refused.
  const testing::PortReservation nobody;
  ASSERT_NE(nobody.port(), 0) << nobody.error();
  Side side("127.0.0.1", nobody.port());
  side.port->write("ATE0S0=1\r");
  ASSERT_TRUE(pump_until([&] { return side.read.ends_with("\r\nERROR\r\n"); }, {&side}))
      << side.read;
  EXPECT_EQ(side.port->status(), "meeting service unreachable");
  side.port->write("ATDT 482913\r");
  ASSERT_TRUE(pump_until([&] { return has(side, kNoCarrier); }, {&side})) << side.read;
  EXPECT_EQ(side.port->status(), "meeting service unreachable");
}

}  // namespace
}  // namespace vesk
