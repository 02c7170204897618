// The meeting client's side of the line protocol, over the in-memory network: the request it
// sends, every reply it may read back (in one read or many), refusals, the service closing at
// each step, and the call's first bytes arriving with "JOINED".
#include "link/transport/meeting_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "link/transport/meeting_protocol.h"
#include "tests/support/memory_network.h"

namespace vesk {
namespace {

const std::string kService = "meet.example";
constexpr int kServicePort = 7001;

// Each test gets its own in-memory network and a client that already points at the service, so no
// connection or host setting carries over from one test to the next.
class MeetingClientTest : public ::testing::Test {
 protected:
  // Declared before client because members are initialised in declaration order and client's
  // initialiser takes network.
  MemoryNetwork network;
  MeetingClient client{network, kService, kServicePort};

  // Tests that need an unreachable service change this answer before they ask the client for
  // anything.
  void SetUp() override { network.set_host(kService, HostAnswer::answers); }

  // The service's end of the latest connection.
  std::shared_ptr<MemoryPeer> service_end() {
    // Call this only once a request has opened a connection, since back() needs an entry. The
    // checks are EXPECT_ because GoogleTest's ASSERT_ macros cannot be used in a function that
    // returns a value.
    EXPECT_FALSE(network.calls().empty());
    EXPECT_EQ(network.calls().back()->host, kService);
    EXPECT_EQ(network.calls().back()->port, kServicePort);
    return network.calls().back()->peer;
  }
};

// --- The replies, one table each for the answerer and the caller. ---

// What the service sends, each string one read; "" closes the connection.
struct ReplyCase {
  const char* name;
  std::vector<std::string> sent;
  MeetingRegistration::State state;
  // The number expected at the end, also after a failure: a registration that fails once it has
  // been given 482913 still reports it.
  std::string number;
  // Compared only in rows whose state is failed, so the default has no effect in the others.
  CallFailure failure = CallFailure::service_unreachable;
  // True in the rows where a number had been given before the failure, false where the
  // registration failed without ever getting one.
  bool lost = false;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages, where it would otherwise dump the struct's bytes.
void PrintTo(const ReplyCase& reply_case, std::ostream* out) {
  *out << reply_case.name;
}

// Uses WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would bring in a second Test base.
class RegistrationReplies : public MeetingClientTest,
                            public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(RegistrationReplies, EndInTheirState) {
  const ReplyCase& wanted = GetParam();
  auto registration = client.register_answerer();
  // The first poll sends the request. No reply has been given yet, so the state has to be
  // registering whatever the row goes on to send.
  ASSERT_EQ(registration->poll(), MeetingRegistration::State::registering);
  const auto service = service_end();
  EXPECT_EQ(service->take_received(), "ANSWER\n");
  EXPECT_EQ(service->sends(), 1U) << "the request goes in one send";
  // Plays the row one step at a time. "NUM", "BER 4829", "13", "\n" gives four polls, and the
  // client has to keep the unfinished line from one to the next.
  for (const std::string& bytes : wanted.sent) {
    if (bytes.empty()) {
      service->hang_up();
    } else {
      service->send(bytes);
    }
    // Polling inside the loop lets the client see each piece before the next is sent; without it
    // the pieces could reach it together and the split rows would test nothing.
    registration->poll();
  }
  // One poll more than there are pieces, so the end state must also hold when nothing new has
  // arrived. For the row "Nothing" this is simply the second poll.
  EXPECT_EQ(registration->poll(), wanted.state);
  EXPECT_EQ(registration->number(), wanted.number);
  if (wanted.state == MeetingRegistration::State::failed) {
    EXPECT_EQ(registration->failure(), wanted.failure);
    EXPECT_EQ(registration->lost(), wanted.lost);
    EXPECT_FALSE(registration->reason().empty());
    EXPECT_TRUE(service->modem_hung_up()) << "a failed registration lets go of its connection";
  } else {
    EXPECT_FALSE(service->modem_hung_up());
  }
  // The request was taken above, so anything found here was sent after it.
  EXPECT_EQ(service->take_received(), "") << "an answerer sends nothing while it waits";
}

using State = MeetingRegistration::State;

// A line counts only once its "\n" has come: "NUMBER 482913" alone leaves the state at
// registering. After JOINED a close is no longer a failure of the registration. The two limit rows
// differ in their ending: kMeetingLineLimit - 1 characters plus "\n" make a complete line that is
// no known reply, while kMeetingLineLimit characters without "\n" must fail at once, not wait for
// an end that may not come.
INSTANTIATE_TEST_SUITE_P(
    MeetingClient, RegistrationReplies,
    ::testing::Values(
        ReplyCase{"Nothing", {}, State::registering, ""},
        ReplyCase{"Number", {"NUMBER 482913\n"}, State::waiting, "482913"},
        ReplyCase{"NumberInPieces", {"NUM", "BER 4829", "13", "\n"}, State::waiting, "482913"},
        ReplyCase{"NumberWithoutItsLineEnd", {"NUMBER 482913"}, State::registering, ""},
        ReplyCase{"NumberWithCrLfAndBlanks", {"  number\t0042 \r\n"}, State::waiting, "0042"},
        ReplyCase{"NumberThenJoined", {"NUMBER 482913\n", "JOINED\n"}, State::joined, "482913"},
        ReplyCase{"NumberAndJoinedInOneRead", {"NUMBER 482913\nJOINED\n"}, State::joined, "482913"},
        ReplyCase{"JoinedThenClosed", {"NUMBER 482913\nJOINED\n", ""}, State::joined, "482913"},
        ReplyCase{"ClosedBeforeAReply", {""}, State::failed, "", CallFailure::service_unreachable},
        ReplyCase{"ClosedInTheMiddleOfALine",
                  {"NUMB", ""},
                  State::failed,
                  "",
                  CallFailure::service_unreachable},
        ReplyCase{"ClosedWhileWaiting",
                  {"NUMBER 482913\n", ""},
                  State::failed,
                  "482913",
                  CallFailure::service_unreachable,
                  true},
        ReplyCase{"WaitOver",
                  {"NUMBER 482913\n", "REFUSED wait-over\n"},
                  State::failed,
                  "482913",
                  CallFailure::service_refused,
                  true},
        ReplyCase{"WaitingFull",
                  {"REFUSED waiting-full\n"},
                  State::failed,
                  "",
                  CallFailure::service_full},
        ReplyCase{"AddressFull",
                  {"REFUSED address-full\n"},
                  State::failed,
                  "",
                  CallFailure::service_full},
        ReplyCase{
            "RefusedWithoutReason", {"REFUSED\n"}, State::failed, "", CallFailure::service_refused},
        ReplyCase{"RefusedForAnUnknownReason",
                  {"REFUSED closing-time\n"},
                  State::failed,
                  "",
                  CallFailure::service_refused},
        ReplyCase{
            "JoinedBeforeANumber", {"JOINED\n"}, State::failed, "", CallFailure::not_a_service},
        ReplyCase{
            "NumberTooShort", {"NUMBER 482\n"}, State::failed, "", CallFailure::not_a_service},
        ReplyCase{
            "NumberNotDigits", {"NUMBER 48a913\n"}, State::failed, "", CallFailure::not_a_service},
        ReplyCase{"SecondNumber",
                  {"NUMBER 482913\nNUMBER 111111\n"},
                  State::failed,
                  "482913",
                  CallFailure::not_a_service,
                  true},
        ReplyCase{"AWebServer",
                  {"HTTP/1.1 400 Bad Request\r\n"},
                  State::failed,
                  "",
                  CallFailure::not_a_service},
        ReplyCase{"LineAtTheLimit",
                  {std::string(kMeetingLineLimit - 1, 'x') + "\n"},
                  State::failed,
                  "",
                  CallFailure::not_a_service},
        ReplyCase{"LineOverTheLimit",
                  {std::string(kMeetingLineLimit, 'x')},
                  State::failed,
                  "",
                  CallFailure::not_a_service}),
    [](const ::testing::TestParamInfo<ReplyCase>& param_info) { return param_info.param.name; });

// The caller's counterpart of ReplyCase. It has no number or lost field, because a caller brings
// the number and has no registration to lose.
struct CallReplyCase {
  const char* name;
  std::vector<std::string> sent;
  CallProgress progress;
  CallFailure failure = CallFailure::service_unreachable;
};

void PrintTo(const CallReplyCase& reply_case, std::ostream* out) {
  *out << reply_case.name;
}

class CallReplies : public MeetingClientTest,
                    public ::testing::WithParamInterface<CallReplyCase> {};

// Works as the answerer's test does, with one poll per piece and one more at the end. A connected
// row stops at the progress; what the connection then carries is tested further down.
TEST_P(CallReplies, EndInTheirProgress) {
  const CallReplyCase& wanted = GetParam();
  auto call = client.call("482913");
  ASSERT_EQ(call->poll(), CallProgress::pending);
  const auto service = service_end();
  EXPECT_EQ(service->take_received(), "CALL 482913\n");
  EXPECT_EQ(service->sends(), 1U) << "the request goes in one send";
  for (const std::string& bytes : wanted.sent) {
    if (bytes.empty()) {
      service->hang_up();
    } else {
      service->send(bytes);
    }
    call->poll();
  }
  EXPECT_EQ(call->poll(), wanted.progress);
  if (wanted.progress == CallProgress::failed) {
    EXPECT_EQ(call->failure(), wanted.failure);
    // A failed call has no connection to hand out, so callers must be ready for null here.
    EXPECT_EQ(call->take_connection(), nullptr);
    EXPECT_TRUE(service->modem_hung_up());
  }
}

// Refusals with a meaning for the caller get their own failure, such as "busy" or "scanning",
// while "bad-request" ends as the general service_refused. "NUMBER 482913" is a valid reply, but
// only to an answerer, so a caller takes it as not_a_service.
INSTANTIATE_TEST_SUITE_P(
    MeetingClient, CallReplies,
    ::testing::Values(
        CallReplyCase{"Nothing", {}, CallProgress::pending},
        CallReplyCase{"Joined", {"JOINED\n"}, CallProgress::connected},
        CallReplyCase{"JoinedInPieces", {"JOI", "NED\r", "\n"}, CallProgress::connected},
        CallReplyCase{"UnknownNumber",
                      {"REFUSED unknown-number\n"},
                      CallProgress::failed,
                      CallFailure::no_such_number},
        CallReplyCase{"Busy", {"REFUSED busy\n"}, CallProgress::failed, CallFailure::busy},
        CallReplyCase{
            "Scanning", {"REFUSED scanning\n"}, CallProgress::failed, CallFailure::scanning},
        CallReplyCase{"Full", {"REFUSED full\n"}, CallProgress::failed, CallFailure::service_full},
        CallReplyCase{"BadRequest",
                      {"REFUSED bad-request\n"},
                      CallProgress::failed,
                      CallFailure::service_refused},
        CallReplyCase{
            "ClosedBeforeAReply", {""}, CallProgress::failed, CallFailure::service_unreachable},
        CallReplyCase{"ClosedInTheMiddleOfALine",
                      {"JOIN", ""},
                      CallProgress::failed,
                      CallFailure::service_unreachable},
        CallReplyCase{
            "ANumber", {"NUMBER 482913\n"}, CallProgress::failed, CallFailure::not_a_service},
        CallReplyCase{"Garbage", {"SSH-2.0-x\n"}, CallProgress::failed, CallFailure::not_a_service},
        CallReplyCase{"LineOverTheLimit",
                      {std::string(kMeetingLineLimit + 10, 'J')},
                      CallProgress::failed,
                      CallFailure::not_a_service}),
    [](const ::testing::TestParamInfo<CallReplyCase>& param_info) {
      // This becomes part of the test's name, so each row needs a unique name made of letters,
      // digits or underscores.
      return param_info.param.name;
    });

// --- The call's bytes after "JOINED". ---

TEST_F(MeetingClientTest, BytesInTheSameReadAsJoinedAreTheCallsFirstBytes) {
  auto call = client.call("482913");
  call->poll();
  const auto service = service_end();
  // The reply ends at "\n"; the nine bytes after it belong to the call. Their "\r" is data and
  // must not be treated as a line end.
  service->send("JOINED\nPLAY\r 34 ");
  ASSERT_EQ(call->poll(), CallProgress::connected);
  auto connection = call->take_connection();
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(call->take_connection(), nullptr) << "handed over once";
  service->send("\rM\r");
  // Within the limit asked for, the early bytes first and then the connection's own, in order.
  EXPECT_EQ(connection->receive(3).bytes, "PLA");
  // Three of the nine early bytes are gone, so this read joins the remaining six, "Y\r 34 ", to
  // the three the service sent after the handover.
  Received rest = connection->receive(100);
  EXPECT_EQ(rest.bytes, "Y\r 34 \rM\r");
  EXPECT_FALSE(rest.ended);
  ASSERT_EQ(connection->send("H\r"), 2U);
  // Nothing was taken from the service's end before this, so the request still stands in front of
  // the call's own bytes.
  EXPECT_EQ(service->take_received(), "CALL 482913\nH\r");
  service->hang_up();
  EXPECT_TRUE(connection->receive(100).ended);
  // The caller owns the connection it took, and destroying it is what hangs up.
  connection.reset();
  EXPECT_TRUE(service->modem_hung_up());
}

TEST_F(MeetingClientTest, AnAnswerersCallEndsAfterItsEarlyBytesWhenTheServiceClosedWithThem) {
  auto registration = client.register_answerer();
  registration->poll();
  const auto service = service_end();
  // Every byte value after the reply, and the close, all before the client looked.
  std::string every_byte;
  for (int value = 0; value < 256; ++value) {
    every_byte += static_cast<char>(value);
  }
  // The first 90 values include 0, "\n" and "\r", so the client must stop looking for lines as
  // soon as it has read JOINED.
  service->send("NUMBER 000123\nJOINED\n" + every_byte.substr(0, 90));
  ASSERT_EQ(registration->poll(), MeetingRegistration::State::joined);
  // The other 166 bytes and the close come after the poll that saw JOINED but before the
  // connection is taken, so they must still be there for its new owner.
  service->send(every_byte.substr(90));
  service->hang_up();
  auto connection = registration->take_connection();
  ASSERT_NE(connection, nullptr);
  std::string received;
  bool ended = false;
  // The bound turns a connection that never ends into a failed test instead of a hang; 256 bytes
  // at 64 a read need at least four reads.
  for (int read = 0; read < 100 && !ended; ++read) {
    Received part = connection->receive(64);
    // Added before ended is looked at, so bytes that arrive together with the end are counted too.
    received += part.bytes;
    ended = part.ended;
  }
  EXPECT_EQ(received, every_byte);
  EXPECT_TRUE(ended);
}

TEST_F(MeetingClientTest, RequestTheConnectionTakesInPiecesArrivesWhole) {
  auto call = client.call("12345678");
  const auto service = network.calls().back()->peer;
  // Set before the first poll, while the request is still unsent: call() opens the connection, but
  // poll() does the sending.
  service->set_window(4);
  std::vector<std::string> pieces;
  // The request is 14 bytes long, so at four a poll it needs four polls; ten leave some to spare,
  // in which nothing may be sent twice.
  for (int poll = 0; poll < 10; ++poll) {
    call->poll();
    pieces.push_back(service->take_received());
  }
  EXPECT_EQ(pieces[0], "CALL");
  std::string whole;
  for (const std::string& piece : pieces) {
    whole += piece;
  }
  EXPECT_EQ(whole, "CALL 12345678\n");
  EXPECT_EQ(call->poll(), CallProgress::pending);
}

// --- The service out of reach, or no service at all. ---

TEST_F(MeetingClientTest, ServiceThatCannotBeReachedFailsBothWays) {
  // Replaces the answer from SetUp, and has to come before the requests because they connect as
  // soon as they are made.
  network.set_host(kService, HostAnswer::refuses);
  auto refused = client.register_answerer();
  EXPECT_EQ(refused->poll(), MeetingRegistration::State::failed);
  EXPECT_EQ(refused->failure(), CallFailure::service_unreachable);
  EXPECT_EQ(refused->reason(), "connection refused");
  auto call = client.call("482913");
  EXPECT_EQ(call->poll(), CallProgress::failed);
  EXPECT_EQ(call->failure(), CallFailure::service_unreachable);
  // This host was not given to the network, so the failure is in the name lookup and not in the
  // connection.
  MeetingClient unknown(network, "nowhere.example", kDefaultMeetingPort);
  auto registration = unknown.register_answerer();
  EXPECT_EQ(registration->poll(), MeetingRegistration::State::failed);
  EXPECT_EQ(registration->reason(), "name not found");
}

TEST_F(MeetingClientTest, WithoutAUsableAddressEverythingFailsAndNothingReachesTheNetwork) {
  // Each row spoils one thing: an empty host, then the ports just below and just above the valid
  // range of 1 to 65535.
  for (const auto& [host, port] :
       {std::pair<std::string, int>{"", kDefaultMeetingPort},
        std::pair<std::string, int>{kService, 0}, std::pair<std::string, int>{kService, 65536}}) {
    MeetingClient unusable(network, host, port);
    EXPECT_FALSE(unusable.has_address());
    auto registration = unusable.register_answerer();
    EXPECT_EQ(registration->poll(), MeetingRegistration::State::failed);
    EXPECT_EQ(registration->failure(), CallFailure::no_service_address);
    EXPECT_FALSE(registration->lost());
    auto call = unusable.call("482913");
    EXPECT_EQ(call->poll(), CallProgress::failed);
    EXPECT_EQ(call->failure(), CallFailure::no_service_address);
  }
  // Checked after all three rows: the address is refused before any connection is tried.
  EXPECT_TRUE(network.calls().empty());
}

TEST_F(MeetingClientTest, DroppingAWaitingRegistrationHangsUpAndFreesTheNumber) {
  auto registration = client.register_answerer();
  registration->poll();
  const auto service = service_end();
  service->send("NUMBER 482913\n");
  ASSERT_EQ(registration->poll(), MeetingRegistration::State::waiting);
  // Destroying the registration is the only way this test cancels it. The peer is held by a
  // shared_ptr, so it can still be examined afterwards.
  registration.reset();
  EXPECT_TRUE(service->modem_hung_up());
}

TEST_F(MeetingClientTest, AddressTextIsWrittenAsTheSettingWouldBe) {
  // The default port is left out and any other is written after a colon. A host that contains
  // colons itself gets brackets, even without a port, so that its last group cannot be taken for
  // one.
  EXPECT_EQ(MeetingClient(network, "meet.example.net", kDefaultMeetingPort).address_text(),
            "meet.example.net");
  EXPECT_EQ(MeetingClient(network, "meet.example.net", 7000).address_text(),
            "meet.example.net:7000");
  EXPECT_EQ(MeetingClient(network, "2001:db8::1", kDefaultMeetingPort).address_text(),
            "[2001:db8::1]");
  EXPECT_EQ(MeetingClient(network, "::1", 7000).address_text(), "[::1]:7000");
}

// --- The protocol's text on its own. ---

TEST(MeetingProtocol, RepliesAreReadStrictlyButWithTheBlanksAndCaseALineMayHave) {
  using Kind = MeetingReply::Kind;
  // Lines come without their "\n", though a trailing "\r" is accepted. The reply word may be in
  // either case but a refusal's reason may not: "joined" is read, "REFUSED Busy" is unknown. Eight
  // digits pass and nine do not. The row with a zero byte gives its length, 7, because the string
  // would otherwise stop at that byte and equal "JOINED".
  const std::vector<std::pair<std::string, MeetingReply>> cases = {
      {"NUMBER 482913", {Kind::number, "482913"}},
      {"NUMBER 12345678", {Kind::number, "12345678"}},
      {"NUMBER 123456789", {Kind::unknown, ""}},
      {"NUMBER", {Kind::unknown, ""}},
      {"NUMBER 1234 5678", {Kind::unknown, ""}},
      {"JOINED", {Kind::joined, ""}},
      {"joined\r", {Kind::joined, ""}},
      {"JOINED now", {Kind::unknown, ""}},
      {"REFUSED unknown-number", {Kind::refused, "unknown-number"}},
      {"REFUSED", {Kind::refused, ""}},
      {"REFUSED Busy", {Kind::unknown, ""}},
      {"REFUSED busy now", {Kind::unknown, ""}},
      {"", {Kind::unknown, ""}},
      {std::string("JOINED\0", 7), {Kind::unknown, ""}},
  };
  for (const auto& [line, reply] : cases) {
    EXPECT_EQ(parse_meeting_reply(line), reply) << printable_reply(line);
  }
  EXPECT_EQ(call_request("482913"), "CALL 482913\n");
  EXPECT_EQ(answer_request(), "ANSWER\n");
  // Control bytes, here the escape and the newline, each become "?", so a stranger's reply cannot
  // steer a terminal. Text of 50 characters is cut to 40 and marked with "...".
  EXPECT_EQ(printable_reply(std::string("A\x1b[2J\n", 6)), "A?[2J?");
  EXPECT_EQ(printable_reply(std::string(50, 'x')), std::string(40, 'x') + "...");
}

}  // namespace
}  // namespace vesk
