// Two built-in modems in one process, calling each other over real loopback TCP.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/transport/built_in_modem_port.h"
#include "link/transport/input_queue.h"
#include "link/transport/tcp_network.h"
#include "tests/support/loopback_tcp.h"
#include "tests/support/table_resolver.h"

namespace vesk {
namespace {

const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";
const std::string kRing = "\r\nRING\r\n";
const std::string kConnect = "\r\nCONNECT\r\n";
const std::string kNoCarrier = "\r\nNO CARRIER\r\n";
// Only a fault should reach it: under a busy machine's load a call can take seconds.
constexpr double kWaitLimitMs = 20000;

// One modem port and everything the program has read from it.
struct Side {
  explicit Side(int listen_port)
      : port(make_built_in_modem_port(testing::steady_port_clock(), listen_port)) {}
  Side(int listen_port, std::unique_ptr<ModemNetwork> network)
      : port(make_built_in_modem_port(testing::steady_port_clock(), listen_port,
                                      std::move(network))) {}
  std::unique_ptr<LinkPort> port;
  std::string read;
};

// Services every side and reads what waits, until `done` or a few seconds have passed.
bool pump_until(const std::function<bool()>& done, std::initializer_list<Side*> sides) {
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(kWaitLimitMs);
  // `done` is asked before the time limit is checked, so a condition met in the last round still
  // counts. Only the sides listed are serviced and read.
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) {
      return false;
    }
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

class TcpModemTest : public ::testing::Test {
 protected:
  // The answering port is held for the whole test: the modem closes it during a call and
  // listens on it again afterwards, and nobody else may take it in between.
  testing::PortReservation reserved;
  int listen_port = reserved.port();
  // The dialling side's names: the answerer's, at the loopback address.
  testing::TableResolver names{{{"answerer.test", "127.0.0.1"}}};
  Side answering{listen_port};
  Side dialling{0, std::make_unique<TcpNetwork>(names.lookup())};

  void SetUp() override {
    ASSERT_NE(listen_port, 0) << reserved.error();
    answering.port->write("ATE0S0=1\r");
    dialling.port->write("ATE0\r");
    ASSERT_TRUE(pump_until([&] { return has(answering, kOk) && has(dialling, kOk); },
                           {&answering, &dialling}))
        << answering.read << " / " << dialling.read;
    answering.read.clear();
    dialling.read.clear();
  }

  void call(const std::string& dial_string) {
    dialling.port->write("ATDT " + dial_string + "\r");
    ASSERT_TRUE(pump_until([&] { return has(answering, kConnect) && has(dialling, kConnect); },
                           {&answering, &dialling}))
        << answering.read << " / " << dialling.read;
    EXPECT_EQ(answering.read, kRing + kConnect);
    EXPECT_EQ(dialling.read, kConnect);
    EXPECT_EQ(dialling.port->call_direction(), CallDirection::dialled);
    EXPECT_EQ(answering.port->call_direction(), CallDirection::answered);
    answering.read.clear();
    dialling.read.clear();
  }

  void exchange_lines() {
    dialling.port->write("PLAY\r");
    dialling.port->write(" 42 \r");
    answering.port->write("M\r");
    // "PLAY\r" and " 42 \r" make 5 + 5 = 10 bytes, and "M\r" makes 2. The sizes only end the wait;
    // the comparisons below check content and order.
    ASSERT_TRUE(pump_until([&] { return answering.read.size() >= 10 && dialling.read.size() >= 2; },
                           {&answering, &dialling}));
    EXPECT_EQ(answering.read, "PLAY\r 42 \r");
    EXPECT_EQ(dialling.read, "M\r");
  }
};

TEST_F(TcpModemTest, CallOverIpv4LoopbackCarriesLinesBothWaysInOrder) {
  call("127.0.0.1:" + std::to_string(listen_port));
  exchange_lines();
}

TEST_F(TcpModemTest, CallOverIpv6LoopbackReachesTheSameListener) {
  if (!testing::ipv6_loopback_available()) {
    GTEST_SKIP() << "no IPv6 loopback on this machine";
  }
  call("[::1]:" + std::to_string(listen_port));
  exchange_lines();
}

TEST_F(TcpModemTest, HostNameIsLookedUpAndCalled) {
  call("answerer.test:" + std::to_string(listen_port));
  exchange_lines();
  EXPECT_EQ(names.asked(), std::vector<std::string>{"answerer.test"});
}

TEST_F(TcpModemTest, BytesReachTheOtherProgramNoFasterThanTheLine) {
  call("127.0.0.1:" + std::to_string(listen_port));
  const std::string line = "HELLO THERE\r";
  dialling.port->write(line);
  double first_ms = -1;
  double last_ms = 0;
  const PortClock clock = testing::steady_port_clock();
  ASSERT_TRUE(pump_until(
      [&] {
        // first_ms is set once, when something has come; last_ms is set on every check, so it ends
        // as the time at which the whole line was there.
        if (first_ms < 0 && !answering.read.empty()) {
          first_ms = clock.elapsed_ms();
        }
        last_ms = clock.elapsed_ms();
        return answering.read.size() >= line.size();
      },
      {&answering}));
  EXPECT_EQ(answering.read, line);
  // Twelve bytes have eleven gaps between the first and the last. The test asks for 12 - 2 = 10
  // byte times, which leaves one for a first byte noticed late.
  EXPECT_GE(last_ms - first_ms, (static_cast<double>(line.size()) - 2) * InputQueue::kByteMs);
}

TEST_F(TcpModemTest, OtherSideHangingUpDropsTheCarrierAfterItsLastBytes) {
  call("127.0.0.1:" + std::to_string(listen_port));
  dialling.port->write("Q\r");
  dialling.port->close();
  // The text is compared as soon as line_lost() turns true, so a loss reported before "Q\r" was
  // read would fail here.
  ASSERT_TRUE(pump_until([&] { return answering.port->line_lost(); }, {&answering}))
      << answering.read;
  EXPECT_EQ(answering.read, "Q\r");
  EXPECT_TRUE(answering.port->carrier_dropped());
}

TEST_F(TcpModemTest, SecondCallerIsRefusedDuringACall) {
  // The port is the reservation's alone during the call, which refuses callers.
  call("127.0.0.1:" + std::to_string(listen_port));
  Side third{0};
  third.port->write("ATE0DT127.0.0.1:" + std::to_string(listen_port) + "\r");
  // The answering side is serviced too, so that it can deal with the second caller while its own
  // call goes on. Its read must stay empty: a RING there would be mixed into the data of the call.
  ASSERT_TRUE(pump_until([&] { return has(third, kNoCarrier); }, {&third, &answering}))
      << third.read;
  EXPECT_EQ(answering.read, "");
  EXPECT_FALSE(answering.port->carrier_dropped());
}

TEST_F(TcpModemTest, CallToAPortNobodyListensOnGivesNoCarrier) {
  const testing::PortReservation nobody;
  ASSERT_NE(nobody.port(), 0) << nobody.error();
  dialling.port->write("ATDT127.0.0.1:" + std::to_string(nobody.port()) + "\r");
  ASSERT_TRUE(pump_until([&] { return has(dialling, kNoCarrier); }, {&dialling})) << dialling.read;
  EXPECT_EQ(dialling.read, kNoCarrier);
}

// Whether the name's lookup has ended before the key that abandons the call reaches the modem.
struct LookupTiming {
  const char* name;
  bool ended_before_the_key;
};

class TcpModemAbandonedLookup : public ::testing::TestWithParam<LookupTiming> {};

TEST_P(TcpModemAbandonedLookup, AKeyAbandonsItAndLeavesNothingBehind) {
  // Given a dial to a name nobody knows, its lookup still running or already failed
  testing::TableResolver names;
  if (!GetParam().ended_before_the_key) {
    names.hold();
  }
  auto side = std::make_unique<Side>(0, std::make_unique<TcpNetwork>(names.lookup()));
  side->port->write("ATE0\rATDT nowhere.test\r");
  ASSERT_TRUE(pump_until([&] { return !names.asked().empty(); }, {side.get()})) << side->read;
  if (GetParam().ended_before_the_key) {
    ASSERT_TRUE(names.wait_until_finished(1));
  }

  // When a key comes, then the program's next command
  side->port->write("x");
  ASSERT_TRUE(pump_until([&] { return has(*side, kNoCarrier); }, {side.get()})) << side->read;
  side->port->write("\b\rAT\r");
  ASSERT_TRUE(pump_until([&] { return side->read.ends_with(kOk); }, {side.get()})) << side->read;

  // Then the program heard one "NO CARRIER" and went on at once; a lookup that ends after the
  // modem has gone finishes on its own.
  EXPECT_EQ(side->read, "ATE0\r" + kOk + kNoCarrier + kOk);
  EXPECT_EQ(names.asked(), std::vector<std::string>{"nowhere.test"});
  side.reset();
  names.release();
  EXPECT_TRUE(names.wait_until_finished(1));
}

INSTANTIATE_TEST_SUITE_P(TcpModem, TcpModemAbandonedLookup,
                         ::testing::Values(LookupTiming{"StillRunning", false},
                                           LookupTiming{"AlreadyFailed", true}),
                         [](const ::testing::TestParamInfo<LookupTiming>& timing) {
                           return timing.param.name;
                         });

TEST(TcpModem, LocalAddressesAreTheMachinesOwnWithoutLoopbackOrLinkLocal) {
  TcpNetwork network;
  const std::vector<std::string> addresses = network.local_addresses();
  bool ipv6_seen = false;
  // An empty list passes, as on a machine with no network.
  for (const std::string& address : addresses) {
    const bool ipv6 = address.find(':') != std::string::npos;
    EXPECT_FALSE(ipv6_seen && !ipv6) << "IPv4 addresses come first: " << address;
    ipv6_seen = ipv6_seen || ipv6;
    in6_addr ipv6_address{};
    in_addr ipv4_address{};
    if (ipv6) {
      ASSERT_EQ(::inet_pton(AF_INET6, address.c_str(), &ipv6_address), 1) << address;
      EXPECT_FALSE(IN6_IS_ADDR_LOOPBACK(&ipv6_address)) << address;
      EXPECT_FALSE(IN6_IS_ADDR_LINKLOCAL(&ipv6_address)) << address;
    } else {
      ASSERT_EQ(::inet_pton(AF_INET, address.c_str(), &ipv4_address), 1) << address;
      // rfind with position 0 matches only at the start, so "127." further along an address does
      // not count.
      EXPECT_NE(address.rfind("127.", 0), 0U) << address;
    }
    EXPECT_EQ(std::count(addresses.begin(), addresses.end(), address), 1) << address;
  }
}

TEST(TcpModem, PortInUseMakesTheRingCountAnError) {
  // Given a port another program listens on, on every IPv4 address; the kernel chose it
  const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int taken = ntohs(address.sin_port);

  // Then the modem cannot answer calls there
  Side side{taken};
  side.port->write("ATE0S0=1\r");
  EXPECT_TRUE(pump_until([&] { return has(side, kError); }, {&side})) << side.read;
  EXPECT_EQ(side.read, "ATE0S0=1\r" + kError);
  ::close(holder);
}

// The port of an IPv4 or IPv6 socket address; 0 for any other.
int port_of(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  }
  return 0;
}

// The sockets of this process connected to or from `port` (the listener on the listening side
// accepts IPv4 callers on an IPv6 socket).
std::vector<int> connected_sockets_of(int port) {
  std::vector<int> sockets;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int descriptor = std::stoi(entry.path().filename().string());
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t local_length = sizeof local;
    socklen_t peer_length = sizeof peer;
    // Passes over what is not a connected socket: plain files and the directory being read fail
    // getsockname(), and a listener has no peer, so getpeername() fails for it.
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &local_length) != 0 ||
        ::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0) {
      continue;
    }
    // One end has the port as its own, the other as its peer's, so both ends of a call within this
    // process are found.
    if (port_of(local) == port || port_of(peer) == port) {
      sockets.push_back(descriptor);
    }
  }
  return sockets;
}

int socket_option(int descriptor, int level, int option) {
  // Stays -1 when the option cannot be read, which matches none of the values expected below.
  int value = -1;
  socklen_t length = sizeof value;
  ::getsockopt(descriptor, level, option, &value, &length);
  return value;
}

TEST(TcpModem, ConnectionsBothWaysProbeAPeerSilentForAMinute) {
  // Given a call made and taken over loopback
  const testing::PortReservation reserved;
  const int port = reserved.port();
  ASSERT_NE(port, 0) << reserved.error();
  TcpNetwork network;
  ListenResult listening = network.listen(port);
  ASSERT_NE(listening.listener, nullptr) << listening.reason;
  auto call = network.call("127.0.0.1", port);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (call->poll() == CallProgress::pending && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(call->poll(), CallProgress::connected);
  auto placed = call->take_connection();
  std::unique_ptr<ModemConnection> taken;
  while (!taken && std::chrono::steady_clock::now() < give_up) {
    taken = listening.listener->accept();
  }
  ASSERT_NE(taken, nullptr);

  // Then both ends have keep-alive probes, so a peer or service that vanished is noticed
  const std::vector<int> sockets = connected_sockets_of(port);
  ASSERT_EQ(sockets.size(), 2U);
  for (const int descriptor : sockets) {
    EXPECT_EQ(socket_option(descriptor, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(socket_option(descriptor, IPPROTO_TCP, TCP_KEEPIDLE), 60);
    EXPECT_EQ(socket_option(descriptor, IPPROTO_TCP, TCP_KEEPINTVL), 10);
    EXPECT_EQ(socket_option(descriptor, IPPROTO_TCP, TCP_KEEPCNT), 3);
  }
}

}  // namespace
}  // namespace vesk
