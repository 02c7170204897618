/*
 * Carries modem calls over TCP without making the caller wait. An outgoing call reads a numeric
 * address on the spot or hands a name to a worker thread, and each later poll moves it on: it
 * collects the looked-up addresses, tries them one after another, and turns the first socket that
 * connects into a connection to be taken. Incoming calls come through a listener whose accepted
 * sockets become the same kind of connection, so both directions share one way of reading, writing
 * and noticing a hang-up. The worker thread and the call share only a small result record, guarded
 * by its mutex.
 */
#include "link/transport/tcp_network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vesk {
namespace {

// Callers that the kernel may hold ready between two calls of accept().
constexpr int kListenBacklog = 4;
// Size of the stack buffer, so the most that one recv can bring; receive() loops for more.
constexpr std::size_t kReceiveChunk = 1024;
// An address that has not answered by then gives way to the next one, if there is one.
constexpr auto kAttemptLimit = std::chrono::seconds(10);
// Keep-alive probes after a minute of silence, three 10 s apart: a connection whose other end
// vanished without a word (a waiting registration, a quiet call) ends within two minutes.
constexpr int kKeepAliveIdleSeconds = 60;
// With the idle minute this makes 60 + 3 * 10 = 90 s until a vanished peer is given up.
constexpr int kKeepAliveIntervalSeconds = 10;
constexpr int kKeepAliveProbes = 3;

// Sole owner of a descriptor, with -1 for none. It moves but does not copy, so a descriptor is
// closed once, by whichever object holds it last.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int descriptor) : descriptor_(descriptor) {}
  Socket(Socket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep -1.
    if (this != &other) {
      close();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { close(); }

  int get() const { return descriptor_; }
  bool is_open() const { return descriptor_ >= 0; }
  void close() {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
      // Back to -1, so that a second close, or the destructor after one, cannot hit a descriptor
      // number that the system has since given to something else.
      descriptor_ = -1;
    }
  }

 private:
  int descriptor_ = -1;
};

// The result is not looked at: a refused option leaves the socket working with the system's
// default. Where an option decides the outcome, as IPV6_V6ONLY does, setsockopt is called directly
// and checked.
void set_option(int descriptor, int level, int option, int value) {
  ::setsockopt(descriptor, level, option, &value, sizeof value);
}

std::string error_text(int error) {
  return std::strerror(error);
}

// Sorts an errno from a connection attempt into what the caller is told. Errors not named here,
// such as a missing route or a failed socket(), count as unreachable.
CallFailure call_failure_of(int error) {
  switch (error) {
    case ECONNREFUSED:
    case ECONNRESET:
      return CallFailure::refused;
    case ETIMEDOUT:
      return CallFailure::no_answer;
    default:
      return CallFailure::unreachable;
  }
}

// An established call, whether dialled or answered. Reading and writing share ended_, which goes
// from false to true once and stays: an end noticed by receive() makes the next send() report it
// too, and the other way round.
class TcpConnection : public ModemConnection {
 public:
  explicit TcpConnection(Socket socket) : socket_(std::move(socket)) {
    // Messages are a few bytes each: send them at once.
    set_option(socket_.get(), IPPROTO_TCP, TCP_NODELAY, 1);
    set_option(socket_.get(), SOL_SOCKET, SO_KEEPALIVE, 1);
    set_option(socket_.get(), IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleSeconds);
    set_option(socket_.get(), IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalSeconds);
    set_option(socket_.get(), IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes);
  }

  // Gathers what has already arrived, up to `limit` bytes, and returns at once if there is
  // nothing. Bytes read just before the hang-up come back together with ended set, so a caller
  // should use the bytes before acting on the end.
  Received receive(std::size_t limit) override {
    Received received;
    received.ended = ended_;
    char buffer[kReceiveChunk];
    // A limit of 0 skips the loop; a recv of 0 bytes would return 0 and look like a hang-up.
    while (!ended_ && received.bytes.size() < limit) {
      // With a limit of 1500 and plenty waiting, the first round asks for 1024 and the second for
      // 476.
      const std::size_t wanted = std::min(sizeof buffer, limit - received.bytes.size());
      const ssize_t count = ::recv(socket_.get(), buffer, wanted, MSG_DONTWAIT);
      if (count > 0) {
        received.bytes.append(buffer, static_cast<std::size_t>(count));
      } else if (count < 0 && errno == EINTR) {
        continue;
      } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        break;
      } else {
        ended_ = true;  // hung up (0) or broken
      }
    }
    received.ended = ended_;
    return received;
  }

  // Gives the number of bytes the kernel took, which may be fewer than offered, so the caller must
  // offer the rest again. 0 means that the send buffer is full or `bytes` was empty; nullopt means
  // that the connection is over.
  std::optional<std::size_t> send(std::string_view bytes) override {
    while (!ended_ && !bytes.empty()) {
      const ssize_t count =
          ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (count >= 0) {
        return static_cast<std::size_t>(count);
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return 0;
      }
      // An interrupted send took nothing, so the loop tries again; other errors end the
      // connection.
      if (errno != EINTR) {
        ended_ = true;
      }
    }
    if (ended_) {
      return std::nullopt;
    }
    return 0;
  }

 private:
  Socket socket_;
  bool ended_ = false;
};

// Hands out waiting callers one at a time, and null when there is none to be had now.
class TcpListener : public ModemListener {
 public:
  explicit TcpListener(Socket socket) : socket_(std::move(socket)) {}

  std::unique_ptr<ModemConnection> accept() override {
    while (true) {
      // On Linux an accepted socket does not inherit the listener's non-blocking flag, so it is
      // asked for here.
      const int descriptor =
          ::accept4(socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (descriptor >= 0) {
        return std::make_unique<TcpConnection>(Socket(descriptor));
      }
      // ECONNABORTED means that this caller gave up while queued; the next one may still be there,
      // so the loop goes on.
      if (errno != EINTR && errno != ECONNABORTED) {
        return nullptr;  // nobody waiting, or no room for one more descriptor now
      }
    }
  }

 private:
  Socket socket_;
};

struct AddressListDeleter {
  void operator()(addrinfo* addresses) const { freeaddrinfo(addresses); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

// What the resolver thread hands back. Shared with it, so that an abandoned call can let the
// thread finish on its own.
struct Resolution {
  // Guards the three fields below. The thread writes them in one go with done last, so whoever
  // sees done true under the lock sees the result too.
  std::mutex lock;
  bool done = false;
  int error = 0;
  AddressList addresses;
};

// One call in progress, driven by poll(). It passes through three stages: waiting for the lookup
// (addresses_ empty), trying addresses (addresses_ set), and settled as connected or failed, after
// which poll() only repeats the outcome.
class TcpCall : public OutgoingCall {
 public:
  TcpCall(const std::string& host, int port, const NameLookup& lookup) {
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST makes getaddrinfo fail on a name instead of asking a name server, so this
    // call does not block.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // An address needs no lookup; a name is looked up on a thread of its own.
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0) {
      use_addresses(AddressList(found));
      return;
    }
    resolution_ = std::make_shared<Resolution>();
    try {
      // std::thread copies its arguments, so the thread holds its own share of the result record,
      // its own lookup and its own strings, and needs nothing of this object.
      resolver_ = std::thread(resolve, resolution_, lookup, host, service);
    } catch (const std::system_error&) {
      fail(CallFailure::no_such_host);  // no thread to look the name up on
    }
  }
  TcpCall(const TcpCall&) = delete;
  TcpCall& operator=(const TcpCall&) = delete;
  ~TcpCall() override {
    // Nothing to wind up: the address was numeric, the thread never started, or take_resolution()
    // has joined it. Destroying a std::thread that is still joinable would end the program.
    if (!resolver_.joinable()) {
      return;
    }
    bool done = false;
    {
      const std::lock_guard<std::mutex> hold(resolution_->lock);
      done = resolution_->done;
    }
    // A lookup still running may take long: it finishes alone and frees what it shares.
    if (done) {
      // After done is set the thread has only to return, so this wait is brief.
      resolver_.join();
    } else {
      resolver_.detach();
    }
  }

  // Does as much as is possible now and returns. Within one call it can pass several addresses
  // that fail at once; it stops when an attempt is under way, a connection is made or the list has
  // run out.
  CallProgress poll() override {
    if (progress_ == CallProgress::pending && !addresses_) {
      take_resolution();
    }
    while (progress_ == CallProgress::pending && addresses_) {
      if (!attempt_.is_open()) {
        // Every address has failed. The reason given is that of the last one: if the first timed
        // out and the second was refused, the call counts as refused.
        if (!next_) {
          fail(call_failure_of(last_error_));
          break;
        }
        // If the attempt fails at once, attempt_ stays closed and the next round goes on to the
        // following address.
        start_attempt(*next_);
        next_ = next_->ai_next;
        continue;
      }
      pollfd watched{attempt_.get(), POLLOUT, 0};
      if (::poll(&watched, 1, 0) == 0) {
        // Applies only while another address is left; the last one is given as long as the system
        // itself allows. The time is checked only when poll() is called, so an attempt may run
        // over by the gap between two calls.
        if (next_ && std::chrono::steady_clock::now() - attempt_started_ > kAttemptLimit) {
          last_error_ = ETIMEDOUT;
          attempt_.close();
          continue;
        }
        break;
      }
      int error = 0;
      socklen_t length = sizeof error;
      // A socket becomes ready when its connection is refused as well as when it is made; SO_ERROR
      // tells the two apart, with 0 for made.
      if (::getsockopt(attempt_.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
      }
      if (error == 0) {
        // Moving the socket out leaves attempt_ closed, so this call no longer owns the
        // descriptor.
        connection_ = std::make_unique<TcpConnection>(std::move(attempt_));
        progress_ = CallProgress::connected;
      } else {
        last_error_ = error;
        attempt_.close();
      }
    }
    return progress_;
  }

  // Null until poll() has returned connected, and null again once the connection has been taken.
  std::unique_ptr<ModemConnection> take_connection() override { return std::move(connection_); }
  CallFailure failure() const override { return failure_; }

 private:
  // The lookup is the thread's own copy: an abandoned call's thread outlives the network.
  static void resolve(const std::shared_ptr<Resolution>& resolution, const NameLookup& lookup,
                      const std::string& host, const std::string& service) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // Runs before the lock is taken, so a slow lookup does not hold up poll() or the destructor.
    const int error = lookup(host, service, hints, found);
    const std::lock_guard<std::mutex> hold(resolution->lock);
    resolution->error = error;
    resolution->addresses.reset(error == 0 ? found : nullptr);
    resolution->done = true;
  }

  // Collects the thread's result if it is there and otherwise returns, leaving the call pending
  // for the next poll().
  void take_resolution() {
    if (!resolution_) {
      return;
    }
    {
      const std::lock_guard<std::mutex> hold(resolution_->lock);
      if (!resolution_->done) {
        return;
      }
      if (resolution_->error != 0) {
        fail(CallFailure::no_such_host);
      } else {
        use_addresses(std::move(resolution_->addresses));
      }
    }
    // Leaves resolver_ not joinable, which tells the destructor that the thread is dealt with.
    resolver_.join();
  }

  void use_addresses(AddressList addresses) {
    addresses_ = std::move(addresses);
    next_ = addresses_.get();
    if (!next_) {
      fail(CallFailure::no_such_host);
    }
  }

  // Begins a connection to one address. On failure it notes the error and leaves attempt_ closed,
  // and the local socket closes itself; attempt_ is set only once connect has succeeded or is in
  // progress.
  void start_attempt(const addrinfo& address) {
    Socket socket(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                           address.ai_protocol));
    if (!socket.is_open()) {
      last_error_ = errno;
      return;
    }
    set_option(socket.get(), IPPROTO_TCP, TCP_NODELAY, 1);
    if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
      last_error_ = errno;
      return;
    }
    // Connected at once or under way: the poll above finds out which.
    attempt_ = std::move(socket);
    attempt_started_ = std::chrono::steady_clock::now();
  }

  void fail(CallFailure failure) {
    failure_ = failure;
    progress_ = CallProgress::failed;
  }

  CallProgress progress_ = CallProgress::pending;
  CallFailure failure_ = CallFailure::refused;
  std::shared_ptr<Resolution> resolution_;
  std::thread resolver_;
  AddressList addresses_;
  // The address to try next, null after the last. It points into the list that addresses_ owns, so
  // that list must stay as long as the call does.
  const addrinfo* next_ = nullptr;
  Socket attempt_;
  std::chrono::steady_clock::time_point attempt_started_;
  int last_error_ = ECONNREFUSED;
  std::unique_ptr<ModemConnection> connection_;
};

// A listening socket for `family` on `port`, or the error that stopped it.
int open_listener(int family, int port, Socket& opened) {
  Socket socket(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket.is_open()) {
    return errno;
  }
  set_option(socket.get(), SOL_SOCKET, SO_REUSEADDR, 1);
  int bound = 0;
  if (family == AF_INET6) {
    // Some systems keep IPv6 sockets to IPv6 callers by default; 0 lets this one take IPv4 callers
    // as well.
    const int v6_only = 0;
    if (::setsockopt(socket.get(), IPPROTO_IPV6, IPV6_V6ONLY, &v6_only, sizeof v6_only) != 0) {
      return errno;
    }
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = htons(static_cast<std::uint16_t>(port));
    bound = ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } else {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    bound = ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  if (bound != 0 || ::listen(socket.get(), kListenBacklog) != 0) {
    // errno is copied into the return value before the local socket's destructor runs, so closing
    // it cannot change the error reported.
    return errno;
  }
  // `opened` is touched only here, once the socket is listening; after an error it is as the
  // caller left it.
  opened = std::move(socket);
  return 0;
}

int system_lookup(const std::string& host, const std::string& service, const addrinfo& hints,
                  addrinfo*& found) {
  return ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
}

}  // namespace

TcpNetwork::TcpNetwork() : lookup_(system_lookup) {}

TcpNetwork::TcpNetwork(NameLookup lookup) : lookup_(std::move(lookup)) {}

std::unique_ptr<OutgoingCall> TcpNetwork::call(const std::string& host, int port) {
  return std::make_unique<TcpCall>(host, port, lookup_);
}

ListenResult TcpNetwork::listen(int port) {
  ListenResult result;
  Socket socket;
  int error = open_listener(AF_INET6, port, socket);
  // Without IPv6 on this machine, IPv4 alone; a port in use or forbidden is so for both.
  if (error != 0 && error != EADDRINUSE && error != EACCES) {
    error = open_listener(AF_INET, port, socket);
  }
  if (error != 0) {
    // The error is that of the last attempt: the IPv4 one where it was made, else the IPv6 one.
    result.reason = error_text(error);
    result.failure = error == EADDRINUSE                 ? ListenFailure::port_taken
                     : error == EACCES || error == EPERM ? ListenFailure::not_allowed
                                                         : ListenFailure::other;
    return result;
  }
  result.listener = std::make_unique<TcpListener>(std::move(socket));
  return result;
}

std::vector<std::string> TcpNetwork::local_addresses() {
  std::vector<std::string> addresses;
  ifaddrs* interfaces = nullptr;
  // A failure gives an empty list, the same as having no interface to offer.
  if (::getifaddrs(&interfaces) != 0) {
    return addresses;
  }
  for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
    // Some interfaces come without an address, so the null test must stand before sa_family is
    // read.
    if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 ||
        (entry->ifa_flags & IFF_LOOPBACK) != 0) {
      continue;
    }
    // Stays empty for entries of other families, such as link-layer ones, and the test below then
    // drops them.
    char text[INET6_ADDRSTRLEN] = {};
    if (entry->ifa_addr->sa_family == AF_INET) {
      const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    } else if (entry->ifa_addr->sa_family == AF_INET6) {
      const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
      // A link-local address cannot be dialled without naming the caller's own interface.
      if (IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr) || IN6_IS_ADDR_LOOPBACK(&address->sin6_addr)) {
        continue;
      }
      ::inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
    }
    if (text[0] != '\0' && std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
      addresses.emplace_back(text);
    }
  }
  ::freeifaddrs(interfaces);
  // IPv4 first: the address most players will give.
  std::stable_partition(addresses.begin(), addresses.end(), [](const std::string& address) {
    // Only IPv6 text contains a colon. The partition is stable, so within each family the system's
    // order remains.
    return address.find(':') == std::string::npos;
  });
  return addresses;
}

}  // namespace vesk
