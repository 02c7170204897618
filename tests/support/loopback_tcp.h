#pragma once
// For runs over real loopback TCP: a port clock on the steady clock, and a free port.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "display/link_port.h"

namespace vesk::testing {

// Milliseconds since it was made; a pause sleeps one millisecond.
inline PortClock steady_port_clock() {
  const auto start = std::chrono::steady_clock::now();
  return PortClock{
      [start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }};
}

// A port number nobody uses right now, found by binding port 0 on the loopback address.
inline int free_loopback_port() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(socket);
  return port;
}

}  // namespace vesk::testing
