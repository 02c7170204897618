// The meeting service over real loopback sockets: registering, calling, joining either way in
// with the other, the bytes relayed, and the numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/meet/meet_clients.h"
#include "tests/support/open_files_limit.h"

namespace vesk::meet::testing {
namespace {

std::string every_byte_value() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) {
    bytes += static_cast<char>(value);
  }
  return bytes;
}

bool is_six_digits(const std::string& number) {
  return number.size() == 6 && std::all_of(number.begin(), number.end(), [](char digit) {
           return std::isdigit(static_cast<unsigned char>(digit)) != 0;
         });
}

struct JoinCase {
  const char* name;
  Way answerer;
  Way caller;
};

void PrintTo(const JoinCase& join_case, std::ostream* out) {
  *out << join_case.name;
}

class Joining : public ::testing::TestWithParam<JoinCase> {};

TEST_P(Joining, RelaysEveryByteValueBothWaysInOrderUntilOneSideCloses) {
  // Given an answerer registered one way in and a caller the other
  ServiceUnderTest service;
  ASSERT_TRUE(service.started()) << service.error();
  const auto answerer = side(GetParam().answerer, service.port());
  const std::string number = number_in(answerer->ask("ANSWER"));
  ASSERT_TRUE(is_six_digits(number)) << number;
  const auto caller = side(GetParam().caller, service.port(), "::1");

  // When the caller dials the number
  ASSERT_EQ(caller->ask("CALL " + number), "JOINED");
  ASSERT_EQ(answerer->next_reply(), "JOINED");

  // Then every byte value goes through unchanged, in order, both ways, several times over
  const std::string bytes = every_byte_value();
  std::string reversed(bytes.rbegin(), bytes.rend());
  for (int round = 0; round < 3; ++round) {
    caller->send(bytes);
    EXPECT_EQ(answerer->receive(bytes.size()), bytes);
    answerer->send(reversed);
    EXPECT_EQ(caller->receive(reversed.size()), reversed);
  }
  // And when the caller hangs up, the answerer's connection ends too, with the counts logged
  caller->hang_up();
  EXPECT_TRUE(answerer->ended());
  const auto ended = service.wait_for_log("call " + number + " ended");
  ASSERT_TRUE(ended);
  EXPECT_NE(ended->find("768 bytes from the caller, 768 bytes from the answerer"),
            std::string::npos)
      << *ended;
  EXPECT_TRUE(service.wait_for_log("answerer " + number + " registered from 127.0.0.1"));
  EXPECT_TRUE(service.wait_for_log("call " + number + " joined: ::1"));
}

INSTANTIATE_TEST_SUITE_P(
    MeetingService, Joining,
    ::testing::Values(JoinCase{"TcpAnswererTcpCaller", Way::kTcp, Way::kTcp},
                      JoinCase{"TcpAnswererWebSocketCaller", Way::kTcp, Way::kWebSocket},
                      JoinCase{"WebSocketAnswererTcpCaller", Way::kWebSocket, Way::kTcp},
                      JoinCase{"WebSocketAnswererWebSocketCaller", Way::kWebSocket,
                               Way::kWebSocket}),
    [](const ::testing::TestParamInfo<JoinCase>& param_info) { return param_info.param.name; });

TEST(MeetingService, AnswererHangingUpEndsTheCallForTheCaller) {
  ServiceUnderTest service;
  TcpSide answerer(service.port());
  const std::string number = number_in(answerer.ask("ANSWER"));
  WebSocketSide caller(service.port());
  ASSERT_EQ(caller.ask("CALL " + number), "JOINED");
  answerer.hang_up();
  EXPECT_TRUE(caller.ended());
  EXPECT_TRUE(service.wait_for_log("(the answerer closed)"));
}

TEST(MeetingService, BytesSentWithTheRequestOrBeforeTheJoinAreDeliveredAfterJoined) {
  // Given a caller that sends its first bytes in the same packet as its request
  ServiceUnderTest service;
  TcpClient answerer(service.port());
  answerer.send("ANSWER\r\n");
  const std::string number = number_in(answerer.read_line());
  TcpClient caller(service.port());
  caller.send("CALL " + number + "\r\nPLAY\r");
  // Then each side reads JOINED first, and the answerer the caller's bytes right after it
  EXPECT_EQ(caller.read_line(), "JOINED");
  EXPECT_EQ(answerer.read_line(), "JOINED");
  EXPECT_EQ(answerer.read_bytes(5), "PLAY\r");
}

TEST(MeetingService, RequestWordsInAnyCaseWithBlanks) {
  ServiceUnderTest service;
  TcpClient answerer(service.port());
  answerer.send("  answer \t\n");
  const std::string number = number_in(answerer.read_line());
  ASSERT_TRUE(is_six_digits(number));
  TcpClient caller(service.port());
  caller.send("Call   " + number + " \n");
  EXPECT_EQ(caller.read_line(), "JOINED");
}

TEST(MeetingService, UnknownNumberIsRefusedAtOnceAndClosed) {
  ServiceUnderTest service;
  for (const Way way : {Way::kTcp, Way::kWebSocket}) {
    const auto caller = side(way, service.port());
    // Four to eight digits are well formed; no answerer has these.
    EXPECT_EQ(caller->ask("CALL 1234"), "REFUSED unknown-number");
    EXPECT_TRUE(caller->ended());
  }
  EXPECT_TRUE(service.wait_for_log("refused 127.0.0.1 (tcp): unknown-number"));
  EXPECT_TRUE(service.wait_for_log("refused 127.0.0.1 (websocket): unknown-number"));
}

TEST(MeetingService, AnswererLeavingFreesItsNumber) {
  ServiceUnderTest service;
  auto answerer = std::make_unique<TcpSide>(service.port());
  const std::string number = number_in(answerer->ask("ANSWER"));
  answerer->hang_up();
  ASSERT_TRUE(service.wait_for_log("answerer " + number + " left"));
  TcpSide caller(service.port());
  EXPECT_EQ(caller.ask("CALL " + number), "REFUSED unknown-number");
}

TEST(MeetingService, EveryLiveAnswererHasItsOwnSixDigitNumber) {
  // Both ends of 300 connections in this process (the clients share one io_context), and room
  // for the rest.
  constexpr int kAnswerers = 300;
  const std::string short_of_files = vesk::testing::raise_open_files_limit(2 * kAnswerers + 64);
  if (!short_of_files.empty()) {
    GTEST_SKIP() << short_of_files;
  }
  ServiceOptions options;
  options.limits.max_connections_per_address = 400;
  ServiceUnderTest service(options);
  const auto clients_io = std::make_shared<boost::asio::io_context>();
  std::vector<std::unique_ptr<TcpSide>> answerers;
  std::set<std::string> numbers;
  int next_in_order = 0;
  int previous = -1;
  for (int index = 0; index < kAnswerers; ++index) {
    answerers.push_back(std::make_unique<TcpSide>(clients_io, service.port()));
    const std::string number = number_in(answerers.back()->ask("ANSWER"));
    ASSERT_TRUE(is_six_digits(number)) << number;
    numbers.insert(number);
    next_in_order += std::stoi(number) == previous + 1 ? 1 : 0;
    previous = std::stoi(number);
  }
  EXPECT_EQ(numbers.size(), answerers.size());
  // Never handed out in order, which would let a caller guess the next player's number.
  EXPECT_LT(next_in_order, 3);
}

TEST(MeetingService, ANumberInACallIsBusyForAnotherCaller) {
  ServiceUnderTest service;
  TcpSide answerer(service.port());
  const std::string number = number_in(answerer.ask("ANSWER"));
  TcpSide caller(service.port());
  ASSERT_EQ(caller.ask("CALL " + number), "JOINED");
  TcpSide second(service.port());
  EXPECT_EQ(second.ask("CALL " + number), "REFUSED busy");
  // The call goes on.
  caller.send("M\r");
  EXPECT_EQ(answerer.receive(9), "JOINED\nM\r");
}

TEST(MeetingService, AnAnswererAfterItsCallIsNotCalledAgain) {
  ServiceUnderTest service;
  TcpSide answerer(service.port());
  const std::string number = number_in(answerer.ask("ANSWER"));
  {
    TcpSide caller(service.port());
    ASSERT_EQ(caller.ask("CALL " + number), "JOINED");
    caller.hang_up();
  }
  EXPECT_EQ(answerer.next_reply(), "JOINED");
  EXPECT_TRUE(answerer.ended());
  TcpSide late(service.port());
  EXPECT_EQ(late.ask("CALL " + number), "REFUSED unknown-number");
}

}  // namespace
}  // namespace vesk::meet::testing
