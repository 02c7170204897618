#pragma once
// The built-in modem's network for players: TCP/IP over POSIX sockets. Nothing in it waits:
// host names are looked up on a worker thread, connections are made and polled without
// blocking, and writes to a connection the other side has closed are errors, never SIGPIPE.

#include <functional>
#include <string>

#include "link/transport/modem_network.h"

struct addrinfo;

namespace vesk {

// Looks a host name up as getaddrinfo does, with its hints, results and error codes; what it
// finds is freed with freeaddrinfo. It runs on the resolver thread, and may outlive the call
// and the network that started it.
using NameLookup = std::function<int(const std::string& host, const std::string& service,
                                     const addrinfo& hints, addrinfo*& found)>;

class TcpNetwork : public ModemNetwork {
 public:
  // Names are looked up by the system's resolver.
  TcpNetwork();
  // Names are looked up by `lookup`, such as a test's own, which reaches no name server.
  explicit TcpNetwork(NameLookup lookup);

  // Tries every address of `host` in turn until one takes the call.
  std::unique_ptr<OutgoingCall> call(const std::string& host, int port) override;
  // Listens on all interfaces: one IPv6 socket that takes IPv4 callers too, or IPv4 alone on
  // a machine without IPv6.
  ListenResult listen(int port) override;
  // The addresses of the interfaces that are up, from getifaddrs.
  std::vector<std::string> local_addresses() override;

 private:
  NameLookup lookup_;
};

}  // namespace vesk
