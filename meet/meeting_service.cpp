/*
 * Takes in TCP connections and decides what becomes of each. start() opens the web folder, binds
 * every address and only then begins accepting. accept() keeps one accept pending per listener and
 * hands each new socket to admit(), which passes it to Opening, refuses it with a reason through
 * Meeting, or just closes it. These steps share core_: its counters decide admission, and its
 * stopping flag tells handlers still queued when stop() runs to do nothing.
 */
#include "meet/meeting_service.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <utility>

#include "meet/client_address.h"
#include "meet/meeting.h"
#include "meet/opening.h"
#include "meet/service_core.h"
#include "meet/tcp_transport.h"

namespace vesk::meet {
namespace {

// Accepting fails while the process has no descriptor left; it tries again after this.
constexpr std::chrono::milliseconds kAcceptRetry{100};
// At most this many refused connections at once are given time to read why.
constexpr int kMostRefusingAtTheDoor = 64;
// TCP keep-alive: a silent peer is probed after a minute, so that a vanished one is noticed
// and a router between keeps the connection.
constexpr int kKeepAliveIdleSeconds = 60;
// After 60 idle seconds a probe goes out every 15 seconds, so four unanswered ones end a
// connection about 60 + 4 * 15 = 120 seconds after the peer fell silent.
constexpr int kKeepAliveIntervalSeconds = 15;
constexpr int kKeepAliveProbes = 4;

// Results are ignored because a connection still works with the system's defaults. Without
// no_delay, small relayed pieces could be held back to be merged with later ones.
void tune(boost::asio::ip::tcp::socket& socket) {
  boost::system::error_code ignored;
  socket.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
  socket.set_option(boost::asio::socket_base::keep_alive(true), ignored);
  const int handle = socket.native_handle();
  ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds,
               sizeof kKeepAliveIdleSeconds);
  ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalSeconds,
               sizeof kKeepAliveIntervalSeconds);
  ::setsockopt(handle, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
}

// Brackets keep the colons inside an IPv6 address apart from the one before the port.
std::string shown_endpoint(const boost::asio::ip::tcp::endpoint& endpoint) {
  const boost::asio::ip::address address = endpoint.address();
  const std::string text = address.to_string();
  return (address.is_v6() ? "[" + text + "]" : text) + ":" + std::to_string(endpoint.port());
}

}  // namespace

MeetingService::MeetingService(boost::asio::io_context& io_context, ServiceOptions options,
                               EventLog log)
    : core_(std::make_shared<ServiceCore>(io_context, std::move(options), std::move(log))) {}

MeetingService::~MeetingService() = default;

bool MeetingService::start(std::string& error) {
  const ServiceOptions& options = core_->options;
  if (!options.web_folder.empty()) {
    core_->web = StaticFiles::open(options.web_folder, error);
    if (!core_->web) {
      return false;
    }
  }
  // This form of make_address throws on text that is not an address, here and for the bind
  // addresses below, so the options must hold valid ones before start() is called.
  for (const std::string& proxy : options.trusted_proxies) {
    core_->proxies.push_back(boost::asio::ip::make_address(proxy));
  }
  port_ = options.port;
  if (options.bind_addresses.empty()) {
    // One socket for both families where the system has IPv6, IPv4 alone where it has not.
    std::string ipv6_error;
    // The IPv4 attempt runs only if the IPv6 one failed. The first reason is kept apart, so
    // `error` stays untouched when IPv4 then succeeds and names both reasons when neither does.
    if (!listen_on(boost::asio::ip::address_v6::any(), true, ipv6_error) &&
        !listen_on(boost::asio::ip::address_v4::any(), false, error)) {
      error = ipv6_error + "; " + error;
      return false;
    }
  } else {
    for (const std::string& text : options.bind_addresses) {
      // Without dual_stack an IPv6 address takes IPv6 traffic only, which leaves the same port
      // free for an IPv4 address in the list.
      if (!listen_on(boost::asio::ip::make_address(text), false, error)) {
        return false;
      }
    }
  }
  for (const auto& listener : listeners_) {
    core_->log("listening on " + shown_endpoint(listener->acceptor.local_endpoint()) +
               (core_->web ? ", serving " + options.web_folder : ""));
    accept(*listener);
  }
  return true;
}

bool MeetingService::listen_on(const boost::asio::ip::address& address, bool dual_stack,
                               std::string& error) {
  const boost::asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(port_));
  // Each listener lives on the heap because accept handlers keep a reference to it, which must
  // survive listeners_ growing.
  auto listener = std::make_unique<Listener>(
      Listener{boost::asio::ip::tcp::acceptor(core_->io), boost::asio::steady_timer(core_->io)});
  boost::asio::ip::tcp::acceptor& acceptor = listener->acceptor;
  boost::system::error_code failure;
  // Every step runs only if those before it succeeded, so `failure` holds the first error. The
  // options come before bind() because they govern how the address is claimed.
  acceptor.open(endpoint.protocol(), failure);
  if (!failure) {
    acceptor.set_option(boost::asio::socket_base::reuse_address(true), failure);
  }
  if (!failure && address.is_v6()) {
    acceptor.set_option(boost::asio::ip::v6_only(!dual_stack), failure);
  }
  if (!failure) {
    acceptor.bind(endpoint, failure);
  }
  if (!failure) {
    acceptor.listen(boost::asio::socket_base::max_listen_connections, failure);
  }
  if (failure) {
    error = "cannot listen on " + shown_endpoint(endpoint) + ": " + failure.message();
    return false;
  }
  // With any free port asked for, further addresses take the one the first was given.
  port_ = acceptor.local_endpoint().port();
  listeners_.push_back(std::move(listener));
  return true;
}

// The handlers hold a plain `this` and a listener reference, so the service must outlive them.
void MeetingService::accept(Listener& listener) {
  listener.acceptor.async_accept([this, &listener](const boost::system::error_code& error,
                                                   boost::asio::ip::tcp::socket socket) {
    // The flag is tested as well as the error: an accept that succeeded just before stop() arrives
    // here without an error, and its socket is closed by going out of scope.
    if (core_->stopping || error == boost::asio::error::operation_aborted) {
      return;
    }
    if (error) {
      core_->log("cannot accept a connection: " + error.message());
      listener.retry.expires_after(kAcceptRetry);
      listener.retry.async_wait([this, &listener](const boost::system::error_code& wait_error) {
        if (!wait_error && !core_->stopping) {
          accept(listener);
        }
      });
      return;
    }
    admit(std::move(socket));
    accept(listener);
  });
}

// Counts are compared before this connection is added to them, hence >=: with a limit of 100, the
// connection that finds 100 already there is refused.
void MeetingService::admit(boost::asio::ip::tcp::socket socket) {
  boost::system::error_code error;
  const boost::asio::ip::tcp::endpoint remote = socket.remote_endpoint(error);
  if (error) {
    return;
  }
  tune(socket);
  const boost::asio::ip::address address = remote.address();
  // One proxy carries many clients, so its own address is spared the per-address limit; the total
  // limit still holds for it.
  const bool from_proxy = core_->trusted_proxy(address);
  const Client client{printable_address(address), address_key(address)};
  const Limits& limits = core_->options.limits;
  const char* refused = nullptr;
  if (core_->connections >= limits.max_connections) {
    refused = refusal::kFull;
  } else if (!from_proxy) {
    const auto counted = core_->connections_per_address.find(client.key);
    if (counted != core_->connections_per_address.end() &&
        counted->second >= limits.max_connections_per_address) {
      refused = refusal::kAddressFull;
    }
  }
  if (refused != nullptr) {
    if (core_->refusing_at_the_door >= kMostRefusingAtTheDoor) {
      // Under a flood of connections the refusal is the connection closed.
      socket.close(error);
      return;
    }
    // A refused connection lives on briefly to deliver its reason, under an admission of a
    // different kind from that of admitted ones.
    const auto transport = TcpTransport::create(
        core_, std::move(socket),
        std::make_unique<Admission>(core_, Admission::Kind::kAtTheDoor, std::string()));
    Meeting::refuse(*core_, *transport, client, refused);
    return;
  }
  // The empty key marks a connection not yet counted under an address; Opening looks for it once a
  // request line has come.
  auto admission = std::make_unique<Admission>(core_, Admission::Kind::kCounted,
                                               from_proxy ? std::string() : client.key);
  Opening::start(core_, std::move(socket), std::move(admission), client, address);
}

void MeetingService::stop() {
  if (core_->stopping) {
    return;
  }
  // Set before anything is closed, so that accept and retry handlers run later see it and start no
  // new work.
  core_->stopping = true;
  core_->log("stopping: closing " + std::to_string(core_->connections) + " connections");
  for (const auto& listener : listeners_) {
    boost::system::error_code ignored;
    listener->acceptor.close(ignored);
    listener->retry.cancel();
  }
  // Closing one may end another (the other side of a call), so each is looked up afresh.
  std::vector<std::weak_ptr<Closable>> open;
  // Closing can remove entries from core_->open, which would upset a loop over it, so the loop
  // that closes runs over a copy. Weak pointers do not prolong any life, and lock() holds each
  // object while its close_now() runs.
  open.reserve(core_->open.size());
  for (const auto& [id, closable] : core_->open) {
    open.push_back(closable);
  }
  for (const std::weak_ptr<Closable>& weak : open) {
    if (const auto closable = weak.lock()) {
      closable->close_now();
    }
  }
}

}  // namespace vesk::meet
