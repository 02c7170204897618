#pragma once
// A TCP port for a test's listener, from the kernel and held, and whether the machine has IPv6
// loopback. Header-only, for the meeting service's tests as well as the suite's.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vesk::testing {

// Whether a socket can be bound on ::1.
inline bool ipv6_loopback_available() {
  const int socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) {
    return false;
  }
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  const bool bound =
      ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return bound;
}

// A TCP port the kernel chose, held for as long as this lives: a socket bound to it on every
// address (IPv4 and IPv6 where the machine has it) that never listens. No other program can
// take the port meanwhile, not even for an outgoing connection, and a caller is refused there;
// a listener that sets SO_REUSEADDR (the built-in modem's and the meeting service's do) can
// listen on it beside the reservation, and again after it stopped, as often as a test needs.
// A port found free and let go would be anybody's before the listener took it.
class PortReservation {
 public:
  PortReservation() {
    // One IPv6 socket that covers the IPv4 addresses too, or IPv4 alone without IPv6.
    socket_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int bound = -1;
    if (socket_ >= 0) {
      const int v6_only = 0;
      ::setsockopt(socket_, IPPROTO_IPV6, IPV6_V6ONLY, &v6_only, sizeof v6_only);
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_addr = in6addr_any;
      bound = ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    if (bound != 0) {
      if (socket_ >= 0) {
        ::close(socket_);
      }
      socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_ANY);
      bound = socket_ < 0
                  ? -1
                  : ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    if (bound != 0) {
      error_ = std::strerror(errno);
      return;
    }
    // Only now, after the kernel chose a port no other socket shares: a listener that sets the
    // same option may then bind it as long as this one does not listen.
    const int reuse = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      error_ = std::strerror(errno);
      return;
    }
    port_ = address.ss_family == AF_INET6
                ? ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port)
                : ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }
  ~PortReservation() {
    if (socket_ >= 0) {
      ::close(socket_);
    }
  }
  PortReservation(const PortReservation&) = delete;
  PortReservation& operator=(const PortReservation&) = delete;

  // The port; 0 when none could be had (the reason is in `error`).
  int port() const { return port_; }
  const char* error() const { return error_; }

 private:
  int socket_ = -1;
  int port_ = 0;
  const char* error_ = "";
};

}  // namespace vesk::testing
