// The meeting service's limits over real loopback sockets: each one reached gives its refusal,
// and a call already in progress goes on untouched.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/meet/meet_clients.h"

namespace vesk::meet::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A call between two loopback IPv6 clients, so that limits reached by IPv4 clients are
// another address's.
class CallInProgress {
 public:
  // Both clients connect first, the answerer ahead of the caller as the members are declared. The
  // number has to be read before the caller can ask for it. A constructor cannot use gtest's
  // ASSERT macros, so the outcome is kept in joined_ and the tests assert on that before they go
  // on.
  explicit CallInProgress(int port) : answerer_(port, "::1"), caller_(port, "::1") {
    answerer_.send("ANSWER\n");
    number_ = number_in(answerer_.read_line());
    caller_.send("CALL " + number_ + "\n");
    joined_ = caller_.read_line() == "JOINED" && answerer_.read_line() == "JOINED";
  }

  bool joined() const { return joined_; }
  // A shot and its answer go through.
  bool still_relays() {
    // Five bytes go one way and two come back, and both are read in full, so nothing is left over
    // to upset the next round. That lets a test call this again and again on one call.
    caller_.send(" 34 \r");
    if (answerer_.read_bytes(5) != " 34 \r") {
      return false;
    }
    answerer_.send("M\r");
    return caller_.read_bytes(2) == "M\r";
  }

 private:
  TcpClient answerer_;
  TcpClient caller_;
  std::string number_;
  bool joined_ = false;
};

// With a limit of 4 the call takes two places, third and fourth take the rest, and fifth is one
// too many. The limit counts connections whatever their address: the call comes from ::1 and the
// others from 127.0.0.1.
TEST(MeetingLimits, ConnectionsInAllBeyondTheLimitAreRefusedFull) {
  ServiceOptions options;
  options.limits.max_connections = 4;
  ServiceUnderTest service(options);
  CallInProgress call(service.port());
  ASSERT_TRUE(call.joined());
  TcpClient third(service.port());
  TcpClient fourth(service.port());
  ASSERT_TRUE(service.wait_for_log("listening"));
  TcpClient fifth(service.port());
  EXPECT_EQ(fifth.read_line(), "REFUSED full");
  EXPECT_TRUE(fifth.closed_by_service());
  EXPECT_TRUE(call.still_relays());
  // A place given back is free again.
  fourth.close();
  third.send("ANSWER\n");
  // Third connected before the refusal and has asked for nothing until now. A number of six digits
  // shows that it kept its place and can still register.
  EXPECT_EQ(number_in(third.read_line()).size(), 6u);
  EXPECT_TRUE(service.wait_for_log("refused 127.0.0.1 (tcp): full"));
}

TEST(MeetingLimits, ConnectionsFromOneAddressBeyondItsLimitAreRefused) {
  ServiceOptions options;
  options.limits.max_connections_per_address = 2;
  ServiceUnderTest service(options);
  CallInProgress call(service.port());
  ASSERT_TRUE(call.joined());
  TcpClient first(service.port());
  TcpClient second(service.port());
  TcpClient third(service.port());
  EXPECT_EQ(third.read_line(), "REFUSED address-full");
  // The WebSocket way in counts alike: its handshake fails.
  WebSocketClient fourth(service.port());
  EXPECT_FALSE(fourth.handshake_done());
  EXPECT_TRUE(call.still_relays());
  second.close();
  first.send("ANSWER\n");
  EXPECT_EQ(number_in(first.read_line()).size(), 6u);
}

// An answerer counts as waiting from its number until somebody joins it. The call's answerer is
// past that, so first and second make up the limit of 2. Third comes over a WebSocket and is
// refused too, so the two ways in share one count.
TEST(MeetingLimits, WaitingAnswerersBeyondTheLimitAreRefused) {
  ServiceOptions options;
  options.limits.max_waiting = 2;
  ServiceUnderTest service(options);
  CallInProgress call(service.port());  // joined: no longer waiting
  ASSERT_TRUE(call.joined());
  TcpSide first(service.port());
  TcpSide second(service.port());
  ASSERT_FALSE(number_in(first.ask("ANSWER")).empty());
  ASSERT_FALSE(number_in(second.ask("ANSWER")).empty());
  WebSocketSide third(service.port());
  EXPECT_EQ(third.ask("ANSWER"), "REFUSED waiting-full");
  EXPECT_TRUE(call.still_relays());
  first.hang_up();
  // The service learns of a hang-up in its own time. Without this wait the fourth request could
  // overtake it, find two answerers still waiting and be refused.
  ASSERT_TRUE(service.wait_for_log("left"));
  TcpSide fourth(service.port());
  EXPECT_FALSE(number_in(fourth.ask("ANSWER")).empty());
}

// One request and the refusal it must get. Over TCP the request carries its own line end, if it
// has one; over a WebSocket the message is the whole request and needs none. The reply is written
// without a line end for both.
struct BadRequestCase {
  const char* name;
  Way way;
  std::string request;
  std::string reply;
};

// googletest finds this by its name and the argument's type, and prints the case's name on a
// failure instead of the raw bytes of the struct.
void PrintTo(const BadRequestCase& bad, std::ostream* out) {
  *out << bad.name;
}

class BadRequests : public ::testing::TestWithParam<BadRequestCase> {};

// A service and a call are set up anew for each case, so one bad request cannot influence the
// next. The call's own requests fit the limit of 64 bytes easily: CALL with six digits and a line
// end is 12 bytes.
TEST_P(BadRequests, AreRefusedWithTheirReasonWithoutHarmToACall) {
  ServiceOptions options;
  options.limits.max_request_bytes = 64;
  ServiceUnderTest service(options);
  CallInProgress call(service.port());
  ASSERT_TRUE(call.joined());
  const BadRequestCase& bad = GetParam();
  if (bad.way == Way::kTcp) {
    TcpClient client(service.port());
    client.send(bad.request);
    EXPECT_EQ(client.read_line(), bad.reply);
    // The refusal must be followed by the end of the connection, so the client gets no second try
    // on it.
    EXPECT_TRUE(client.closed_by_service());
  } else {
    WebSocketClient client(service.port());
    client.send_text(bad.request);
    EXPECT_EQ(client.read_text(), bad.reply);
    // After the refusal the next read must fail, which is how a closed WebSocket shows itself
    // here.
    EXPECT_FALSE(client.read());
  }
  EXPECT_TRUE(call.still_relays());
}

std::string every_byte_but_line_end() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) {
    // A line end among the bytes would cut the request short and turn the rest into a second line.
    if (value != '\n') {
      bytes += static_cast<char>(value);
    }
  }
  // Sixty bytes and the line end make 61, which is under the limit of 64 set by the test. The
  // request is therefore refused for what it holds and not for its length.
  return bytes.substr(0, 60) + "\n";
}

// The numbers of 3 and 9 digits lie just outside the accepted 4 to 8. The 65 letters are one byte
// over the limit and have no line end, so the service must refuse without waiting for one. The
// line with 80 digits does end, but at 85 characters it is too late, and the reply is too-long
// although its number is bad as well.
INSTANTIATE_TEST_SUITE_P(
    MeetingLimits, BadRequests,
    ::testing::Values(
        BadRequestCase{"UnknownWord", Way::kTcp, "HELLO\n", "REFUSED bad-request"},
        BadRequestCase{"CallWithoutNumber", Way::kTcp, "CALL\n", "REFUSED bad-request"},
        BadRequestCase{"NumberTooShort", Way::kTcp, "CALL 123\n", "REFUSED bad-request"},
        BadRequestCase{"NumberTooLong", Way::kTcp, "CALL 123456789\n", "REFUSED bad-request"},
        BadRequestCase{"NumberNotDigits", Way::kTcp, "CALL 12a456\n", "REFUSED bad-request"},
        BadRequestCase{"AnswerWithNumber", Way::kTcp, "ANSWER 123456\n", "REFUSED bad-request"},
        BadRequestCase{"ControlAndHighBytes", Way::kTcp, every_byte_but_line_end(),
                       "REFUSED bad-request"},
        BadRequestCase{"EmptyLine", Way::kTcp, "\n", "REFUSED bad-request"},
        BadRequestCase{"LineLongerThanTheLimit", Way::kTcp, std::string(65, 'A'),
                       "REFUSED too-long"},
        BadRequestCase{"LongLineEndedTooLate", Way::kTcp, "CALL " + std::string(80, '1') + "\n",
                       "REFUSED too-long"},
        BadRequestCase{"WebSocketUnknownWord", Way::kWebSocket, "HELLO", "REFUSED bad-request"},
        BadRequestCase{"WebSocketMessageLongerThanTheLimit", Way::kWebSocket,
                       "CALL " + std::string(80, '1'), "REFUSED too-long"}),
    [](const ::testing::TestParamInfo<BadRequestCase>& param_info) {
      // googletest makes this part of the test's name, so it has to be unique in the suite and
      // made of letters and digits.
      return param_info.param.name;
    });

TEST(MeetingLimits, AClientThatNeverCompletesItsRequestIsClosedAfterTheTimeLimit) {
  ServiceOptions options;
  options.limits.request_timeout_ms = 300;
  ServiceUnderTest service(options);
  CallInProgress call(service.port());
  ASSERT_TRUE(call.joined());
  // A request begun and never ended, one that may still become HTTP, and silence.
  TcpClient partial(service.port());
  // These bytes already settle that this is a request line, but the line end that would complete
  // it does not come.
  partial.send("CALL 12");
  TcpClient undecided(service.port());
  // GE could still grow into GET, so the service cannot yet tell HTTP from a request line. The
  // time limit must cover this state too.
  undecided.send("GE");
  TcpClient silent(service.port());
  WebSocketClient browser(service.port());
  // The handshake is complete but no request follows, so finishing the handshake does not satisfy
  // the time limit.
  ASSERT_TRUE(browser.handshake_done());
  // All the clients are open before the first read, so their 300 ms run side by side and the
  // replies can be collected one after another.
  for (TcpClient* client : {&partial, &undecided, &silent}) {
    EXPECT_EQ(client->read_line(), "REFUSED timeout");
    EXPECT_TRUE(client->closed_by_service());
  }
  EXPECT_EQ(browser.read_text(), "REFUSED timeout");
  // The call went on all that time: the time limit is for requests, not for calls.
  EXPECT_TRUE(call.still_relays());
}

TEST(MeetingLimits, AnAnswererWaitingTooLongIsClosedAndItsNumberFreed) {
  ServiceOptions options;
  options.limits.max_wait_ms = 300;
  ServiceUnderTest service(options);
  CallInProgress call(service.port());
  ASSERT_TRUE(call.joined());
  TcpSide answerer(service.port());
  const std::string number = number_in(answerer.ask("ANSWER"));
  // The answerer sends nothing more; this reply comes unasked once its 300 ms are over.
  EXPECT_EQ(answerer.next_reply(), "REFUSED wait-over");
  EXPECT_TRUE(answerer.ended());
  TcpSide caller(service.port());
  EXPECT_EQ(caller.ask("CALL " + number), "REFUSED unknown-number");
  // The call's answerer once waited under the same limit. Being joined took it out of the limit's
  // reach.
  EXPECT_TRUE(call.still_relays());
}

// The limit is tried from both sides: 100 bytes pass whole to the answerer, and 101 end the call.
// The sender is told why by the close code, while the answerer on plain TCP just sees its
// connection end.
TEST(MeetingLimits, AWebSocketMessageInACallBeyondTheLimitEndsThatCallOnly) {
  ServiceOptions options;
  options.limits.max_message_bytes = 100;
  ServiceUnderTest service(options);
  CallInProgress other(service.port());
  ASSERT_TRUE(other.joined());
  TcpSide answerer(service.port());
  const std::string number = number_in(answerer.ask("ANSWER"));
  WebSocketClient caller(service.port());
  caller.send_text("CALL " + number);
  ASSERT_EQ(caller.read_text(), "JOINED");
  // Both JOINED replies are read before any data is sent, so that what the answerer receives next
  // is the call's bytes alone.
  ASSERT_EQ(answerer.next_reply(), "JOINED");
  caller.send_binary(std::string(100, 'x'));
  EXPECT_EQ(answerer.receive(100), std::string(100, 'x'));
  caller.send_binary(std::string(101, 'x'));
  // The read comes first because the close reason is known only once the service's close frame has
  // been read.
  EXPECT_FALSE(caller.read());
  EXPECT_EQ(caller.close_reason().code, boost::beast::websocket::close_code::too_big);
  EXPECT_TRUE(answerer.ended());
  EXPECT_TRUE(other.still_relays());
}

TEST(MeetingLimits, AWebSocketTextMessageInACallEndsIt) {
  ServiceUnderTest service;
  TcpSide answerer(service.port());
  const std::string number = number_in(answerer.ask("ANSWER"));
  WebSocketClient caller(service.port());
  caller.send_text("CALL " + number);
  ASSERT_EQ(caller.read_text(), "JOINED");
  ASSERT_EQ(answerer.next_reply(), "JOINED");
  // The same two bytes pass as call data in still_relays, so it is the message's type and not its
  // content that ends the call. Data in a call has to be sent as binary messages.
  caller.send_text("M\r");
  EXPECT_FALSE(caller.read());
  EXPECT_EQ(caller.close_reason().code, boost::beast::websocket::close_code::unknown_data);
  EXPECT_TRUE(answerer.ended());
}

TEST(MeetingLimits, AFloodIsHeldBackByTheRateCapNotDroppedAndOtherCallsGoOn) {
  // Given a cap of 2000 bytes a second and a caller that sends 8000 bytes at once
  ServiceOptions options;
  options.limits.relay_bytes_per_second = 2000;
  ServiceUnderTest service(options);
  CallInProgress other(service.port());
  ASSERT_TRUE(other.joined());
  TcpSide answerer(service.port());
  const std::string number = number_in(answerer.ask("ANSWER"));
  TcpSide caller(service.port());
  ASSERT_EQ(caller.ask("CALL " + number), "JOINED");
  ASSERT_EQ(answerer.next_reply(), "JOINED");
  std::string flood;
  for (int index = 0; index < 8000; ++index) {
    // As 7 and 256 have no common factor, each run of 256 bytes holds every byte value once. Lost
    // or swapped bytes inside such a run therefore show in the comparison, and bytes that text
    // handling might alter are included.
    flood += static_cast<char>(index * 7 % 256);
  }
  // The clock starts before the reader and the sending, so the time taken cannot come out shorter
  // than the transfer really was.
  const auto began = steady_clock::now();
  // The two threads share this flag while both run. The string arrived is plain, so it is looked
  // at only after join, when the reader has finished with it.
  std::atomic<bool> flood_arrived = false;
  std::string arrived;
  std::thread reader([&] {
    arrived = answerer.receive(flood.size());
    flood_arrived = true;
  });
  caller.send(flood);
  // While it is held back, the other call's shots go through.
  int shots_meanwhile = 0;
  // Twenty shots are enough to show that the other call goes on. The loop also stops when the
  // flood is through, and join then waits for whatever is left.
  while (!flood_arrived && shots_meanwhile < 20) {
    ASSERT_TRUE(other.still_relays());
    ++shots_meanwhile;
  }
  reader.join();
  const auto took = steady_clock::now() - began;
  // Then every byte arrives in order, and no sooner than the cap allows: a second's worth at
  // once, then 2000 bytes a second, 3 s in all. Only this least time is asserted, below the
  // cap's own: a busy machine can make the flood later, never sooner.
  EXPECT_EQ(arrived, flood);
  // Of the 8000 bytes 2000 may go at once, and the other 6000 need 3 seconds at 2000 a second. The
  // bound of 2500 ms leaves some room for timing.
  EXPECT_GE(took, milliseconds(2500));
  EXPECT_GT(shots_meanwhile, 0);
}

TEST(MeetingLimits, ANumberScanIsSlowedThenLockedOutForThatAddressOnly) {
  // Given two unknown numbers free, then 100 ms more per unknown number, locked at the fifth
  ServiceOptions options;
  options.limits.scan.free_unknown = 2;
  options.limits.scan.limit_unknown = 5;
  options.limits.scan.delay_step_ms = 100;
  // A minute is far longer than the test runs, so the lock-out cannot expire before the last
  // checks.
  options.limits.scan.lockout_ms = 60'000;
  ServiceUnderTest service(options);
  CallInProgress call(service.port());
  ASSERT_TRUE(call.joined());
  // This answerer registers from ::1, so the address that scans below has done nothing but scan.
  TcpSide answerer(service.port(), "::1");
  const std::string number = number_in(answerer.ask("ANSWER"));
  // The answerer may have been given 000001 itself, and the scan would then hit a live number. In
  // that case 000002 is used.
  const std::string unknown = number == "000001" ? "000002" : "000001";

  std::vector<milliseconds> waited;
  std::vector<std::string> replies;
  for (int attempt = 0; attempt < 5; ++attempt) {
    // A new connection is made for each attempt, so the count that slows and locks must be kept by
    // address and not by connection.
    TcpSide scanner(service.port());
    // The clock starts once the client is connected, so that only the wait for the reply is
    // measured.
    const auto began = steady_clock::now();
    replies.push_back(scanner.ask("CALL " + unknown));
    waited.push_back(std::chrono::duration_cast<milliseconds>(steady_clock::now() - began));
  }
  const std::vector<std::string> expected = {"REFUSED unknown-number", "REFUSED unknown-number",
                                             "REFUSED unknown-number", "REFUSED unknown-number",
                                             "REFUSED scanning"};
  EXPECT_EQ(replies, expected);
  // The third waited at least 100 ms, the fourth at least 200 ms: least times only, which load
  // can lengthen but not shorten.
  EXPECT_GE(waited[2], milliseconds(100));
  EXPECT_GE(waited[3], milliseconds(200));
  // Locked out, even a number that exists is refused to that address...
  TcpSide locked(service.port());
  EXPECT_EQ(locked.ask("CALL " + number), "REFUSED scanning");
  // ... but not to another, and the call in progress goes on.
  TcpSide other_address(service.port(), "::1");
  // This also shows that the refused try just before left the answerer and its number in place.
  EXPECT_EQ(other_address.ask("CALL " + number), "JOINED");
  EXPECT_TRUE(call.still_relays());
  EXPECT_TRUE(service.wait_for_log("refused 127.0.0.1 (tcp): scanning"));
}

}  // namespace
}  // namespace vesk::meet::testing
