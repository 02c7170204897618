/*
 * Checks the WebSocket network against a fake browser socket, so no browser or service is needed.
 * When a test places a call, the network asks the fixture's opener for a socket; the opener adds a
 * SocketWorld and returns a FakeSocket bound to it. From then on the test plays the browser: it
 * queues events in the world, which the call's polls and the connection's receives draw out, and
 * it reads back what was sent. The world is shared, so it can still be examined once the network
 * has let the socket go.
 */
#include "web/websocket_network.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesk {
namespace {

using namespace std::string_literals;

// What the page's JavaScript would hold for one socket, shared with the test.
struct SocketWorld {
  std::deque<SocketEvent> events;
  std::vector<std::string> sent;
  // Set by hand only: sending doesn't add to it, so a backlog exists just where a test asks for
  // one.
  std::size_t buffered = 0;
  // Changes as soon as an event arrives, not when it is drawn, so a socket can refuse bytes while
  // its closed event still waits in the queue.
  bool open = false;
  bool destroyed = false;

  // Text and binary leave `open` as it is and are queued even after a close, which lets a test
  // deliver a message that comes too late.
  void arrive(SocketEventKind kind, std::string bytes = {}) {
    if (kind == SocketEventKind::opened) {
      open = true;
    }
    if (kind == SocketEventKind::closed) {
      open = false;
    }
    events.push_back(SocketEvent{kind, std::move(bytes)});
  }
};

class FakeSocket : public BrowserSocket {
 public:
  explicit FakeSocket(std::shared_ptr<SocketWorld> world) : world_(std::move(world)) {}
  ~FakeSocket() override { world_->destroyed = true; }

  std::optional<SocketEvent> next_event() override {
    if (world_->events.empty()) {
      return std::nullopt;
    }
    // Moved out before the pop, which destroys the front element.
    SocketEvent event = std::move(world_->events.front());
    world_->events.pop_front();
    return event;
  }
  bool send_binary(std::string_view bytes) override {
    if (!world_->open) {
      return false;
    }
    // Copied, since the view's bytes belong to the caller. Each call adds one entry, so the tests
    // can count messages as well as bytes.
    world_->sent.emplace_back(bytes);
    return true;
  }
  std::size_t buffered_bytes() const override { return world_->buffered; }

 private:
  // Shared ownership, because the destructor writes to the world and the test reads it afterwards.
  std::shared_ptr<SocketWorld> world_;
};

// A network whose sockets the test sees, one world per socket opened.
class WebSocketNetworkTest : public ::testing::Test {
 protected:
  // Declared before the network, whose opener appends here: members are destroyed in reverse
  // order, so the list outlives the network. Worlds stand in the order their sockets were opened.
  std::vector<std::shared_ptr<SocketWorld>> worlds;
  WebSocketNetwork network{[this] {
    worlds.push_back(std::make_shared<SocketWorld>());
    return std::make_unique<FakeSocket>(worlds.back());
  }};

  std::unique_ptr<OutgoingCall> call_origin() {
    return network.call(kPageServiceAddress.host, kPageServiceAddress.port);
  }

  // A call whose socket has opened, as a connection.
  std::unique_ptr<ModemConnection> connect() {
    // The socket must be opened within the call itself, or `worlds.back()` below would not be this
    // call's world. The check is an EXPECT because gtest's ASSERT macros need a function returning
    // void.
    auto call = call_origin();
    worlds.back()->arrive(SocketEventKind::opened);
    EXPECT_EQ(call->poll(), CallProgress::connected);
    return call->take_connection();
  }
};

std::string all_byte_values() {
  std::string bytes;
  // Counted in an int, since a char could not reach 256 to end the loop. The first byte is a zero,
  // so the result must be handled by its length, never as a C string.
  for (int value = 0; value < 256; ++value) {
    bytes += static_cast<char>(value);
  }
  return bytes;
}

// --- Placing a call: the socket opening is the call connecting. ---

TEST_F(WebSocketNetworkTest, CallConnectsOnceItsSocketIsOpen) {
  auto call = call_origin();
  // An ASSERT, because the lines below index `worlds[0]`.
  ASSERT_EQ(worlds.size(), 1U) << "one socket per call";
  EXPECT_EQ(call->poll(), CallProgress::pending);
  EXPECT_EQ(call->poll(), CallProgress::pending);
  worlds[0]->arrive(SocketEventKind::opened);
  EXPECT_EQ(call->poll(), CallProgress::connected);
  EXPECT_EQ(call->poll(), CallProgress::connected);
  auto connection = call->take_connection();
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(call->take_connection(), nullptr) << "the connection is handed over once";
  call.reset();
  EXPECT_FALSE(worlds[0]->destroyed) << "the connection holds the socket now";
  connection.reset();
  EXPECT_TRUE(worlds[0]->destroyed) << "letting the connection go closes the socket";
}

TEST_F(WebSocketNetworkTest, CallFailsWhenTheSocketClosesBeforeOpening) {
  auto call = call_origin();
  worlds[0]->arrive(SocketEventKind::closed);
  EXPECT_EQ(call->poll(), CallProgress::failed);
  EXPECT_EQ(call->failure(), CallFailure::unreachable);
  EXPECT_EQ(call->take_connection(), nullptr);
  // The call object is still alive here, so the socket must have been released by the call and not
  // by its destructor. The next poll has no event left to draw: the failure has to be remembered.
  EXPECT_TRUE(worlds[0]->destroyed) << "the failed socket is let go at once";
  EXPECT_EQ(call->poll(), CallProgress::failed);
}

TEST(WebSocketNetwork, CallFailsAtOnceWhereThePageCannotOpenASocket) {
  WebSocketNetwork network([] { return std::unique_ptr<BrowserSocket>(); });
  auto call = network.call(kPageServiceAddress.host, kPageServiceAddress.port);
  EXPECT_EQ(call->poll(), CallProgress::failed);
  EXPECT_EQ(call->failure(), CallFailure::unreachable);
  EXPECT_EQ(call->take_connection(), nullptr);
}

// A page reaches only its own service, by the name the modem knows it by: any address a
// player dials fails at once without a socket, the page's own host and port among them.
TEST_F(WebSocketNetworkTest, CallToAnyDialledAddressFailsWithoutASocket) {
  // The last two each get one half right: the service's host with another port, then its port with
  // a host that has lost its blanks. Matching only one half would let one of them through.
  for (const DialAddress& dialled :
       {DialAddress{"game.example.net", 6400}, DialAddress{"192.168.1.10", 6400},
        DialAddress{"127.0.0.1", 8080}, DialAddress{kPageServiceAddress.host, 6400},
        DialAddress{"thispage'sserver", kPageServiceAddress.port}}) {
    auto call = network.call(dialled.host, dialled.port);
    EXPECT_EQ(call->poll(), CallProgress::failed) << dialled.host << ':' << dialled.port;
    EXPECT_EQ(call->failure(), CallFailure::unreachable);
  }
  EXPECT_TRUE(worlds.empty()) << "a socket was opened";
}

// No dial string can name the page's service: dial strings lose their blanks.
TEST(WebSocketNetwork, NoDialStringNamesThePagesService) {
  for (const char* dial_string : {"this page's server", "this page's server:6401"}) {
    const auto address = parse_dial_string(dial_string);
    // A string that doesn't parse passes too, as it names no address at all.
    EXPECT_FALSE(address && *address == kPageServiceAddress) << dial_string;
  }
}

TEST_F(WebSocketNetworkTest, AbandonedCallClosesItsSocket) {
  auto call = call_origin();
  call.reset();
  EXPECT_TRUE(worlds[0]->destroyed);
}

TEST_F(WebSocketNetworkTest, PageCannotListenAndHasNoAddresses) {
  const ListenResult result = network.listen(6400);
  EXPECT_EQ(result.listener, nullptr);
  EXPECT_NE(result.failure, ListenFailure::none);
  EXPECT_FALSE(result.reason.empty());
  EXPECT_TRUE(network.local_addresses().empty());
}

// --- Receiving: the service's lines and the call's bytes, in order, nothing lost. ---

struct ReceiveCase {
  const char* what;
  std::vector<SocketEvent> events;
  // Each receive's limit, and what it hands over.
  std::vector<std::pair<std::size_t, Received>> receives;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ReceiveCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ReceiveCase& receive_case, std::ostream* out) {
  *out << receive_case.what;
}

class WebSocketReceives : public WebSocketNetworkTest,
                          public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(WebSocketReceives, HandOverTextAsLinesAndBinaryAsItIs) {
  auto connection = connect();
  for (const SocketEvent& event : GetParam().events) {
    // Everything is queued before the first receive, so how the bytes are split depends on the
    // limits alone. The opened event is already gone, drawn by the poll in `connect`.
    worlds[0]->arrive(event.kind, event.bytes);
  }
  int index = 0;
  for (const auto& [limit, expected] : GetParam().receives) {
    const Received received = connection->receive(limit);
    EXPECT_EQ(received.bytes, expected.bytes) << "receive " << index;
    EXPECT_EQ(received.ended, expected.ended) << "receive " << index;
    ++index;
  }
}

using Kind = SocketEventKind;

// With the split message, "NUMBER 482913" and its line end make 14 bytes: limits 4 and 10 use them
// up exactly, then 3 takes "PLA" and leaves "Y\r". The end is reported along with the last bytes
// only if the limit leaves room: after the refusal, 13 bytes under a limit of 64 come with `ended`
// true, whereas "\r" under a limit of 1 fills it, so the end waits for the next receive.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebSocketReceives,
    ::testing::Values(
        ReceiveCase{"nothing yet", {}, {{64, {"", false}}, {64, {"", false}}}},
        ReceiveCase{"the service's replies, each a line",
                    {{Kind::text, "NUMBER 482913"}, {Kind::text, "JOINED"}},
                    {{64, {"NUMBER 482913\nJOINED\n", false}}}},
        ReceiveCase{"the reply, then the call's bytes in the order they came",
                    {{Kind::text, "JOINED"}, {Kind::binary, "PLAY\r"}, {Kind::binary, " 34 \r"}},
                    {{64, {"JOINED\nPLAY\r 34 \r", false}}}},
        ReceiveCase{"every byte value unchanged, an LF among them not taken for a line end",
                    {{Kind::binary, all_byte_values()}},
                    {{1024, {all_byte_values(), false}}}},
        ReceiveCase{"a small limit splits a message and leaves the rest for later",
                    {{Kind::text, "NUMBER 482913"}, {Kind::binary, "PLAY\r"}},
                    {{4, {"NUMB", false}},
                     {10, {"ER 482913\n", false}},
                     {3, {"PLA", false}},
                     {64, {"Y\r", false}},
                     {64, {"", false}}}},
        ReceiveCase{
            "a refusal, then the close: the line first, then the end",
            {{Kind::text, "REFUSED unknown-number"}, {Kind::closed, ""}},
            {{10, {"REFUSED un", false}}, {64, {"known-number\n", true}}, {64, {"", true}}}},
        ReceiveCase{"the close only once every byte before it has been taken",
                    {{Kind::binary, "M\r"}, {Kind::closed, ""}},
                    {{1, {"M", false}}, {1, {"\r", false}}, {1, {"", true}}}},
        ReceiveCase{"an empty binary message adds nothing; an empty line is still a line",
                    {{Kind::binary, ""}, {Kind::text, ""}, {Kind::binary, "Q\r"}},
                    {{64, {"\nQ\r", false}}}},
        ReceiveCase{"nothing after the close",
                    {{Kind::closed, ""}, {Kind::binary, "late"}},
                    {{64, {"", true}}, {64, {"", true}}}}));

// --- Sending: binary messages the service takes. ---

TEST_F(WebSocketNetworkTest, SendsEachPieceAsOneBinaryMessageUpToTheServicesLimit) {
  auto connection = connect();
  // The request line goes first, with its line end, as the service accepts it.
  EXPECT_EQ(connection->send("ANSWER\n"), 7U);
  EXPECT_EQ(connection->send(all_byte_values()), 256U);
  const std::string long_bytes(kWebSocketMessageLimit + 100, 'x');
  // Only the count tells the caller that 100 bytes are left over; they are not queued, as the list
  // of sent messages below shows.
  EXPECT_EQ(connection->send(long_bytes), kWebSocketMessageLimit) << "the rest waits its turn";
  // An empty piece produces no message, hence three entries for four sends.
  EXPECT_EQ(connection->send(""), 0U);
  EXPECT_EQ(worlds[0]->sent, (std::vector<std::string>{"ANSWER\n", all_byte_values(),
                                                       std::string(kWebSocketMessageLimit, 'x')}));
}

TEST_F(WebSocketNetworkTest, TakesNothingWhileTheBrowserHoldsABacklog) {
  auto connection = connect();
  // Exactly at the limit already counts as full. The answer is 0 and not nullopt, as the
  // connection still works and the same bytes can be offered again.
  worlds[0]->buffered = kWebSocketBacklogLimit;
  EXPECT_EQ(connection->send("PLAY\r"), 0U);
  EXPECT_TRUE(worlds[0]->sent.empty());
  worlds[0]->buffered = 0;
  EXPECT_EQ(connection->send("PLAY\r"), 5U);
}

TEST_F(WebSocketNetworkTest, SendFailsOnceTheSocketHasClosed) {
  auto connection = connect();
  // Still undrawn at the first send, so that failure comes from the socket's refusal; the receive
  // then draws the event and reports the end.
  worlds[0]->arrive(SocketEventKind::closed);
  EXPECT_EQ(connection->send("PLAY\r"), std::nullopt) << "the browser refuses it";
  EXPECT_TRUE(connection->receive(64).ended);
  worlds[0]->open = true;  // whatever the socket says now, the connection has ended
  EXPECT_EQ(connection->send("PLAY\r"), std::nullopt);
  EXPECT_TRUE(worlds[0]->sent.empty());
}

}  // namespace
}  // namespace vesk
