#pragma once
// The built-in modem's network for players: TCP/IP over POSIX sockets. Nothing in it waits:
// host names are looked up on a worker thread, connections are made and polled without
// blocking, and writes to a connection the other side has closed are errors, never SIGPIPE.

#include "link/transport/modem_network.h"

namespace vesk {

class TcpNetwork : public ModemNetwork {
 public:
  // Tries every address of `host` in turn until one takes the call.
  std::unique_ptr<OutgoingCall> call(const std::string& host, int port) override;
  // Listens on all interfaces: one IPv6 socket that takes IPv4 callers too, or IPv4 alone on
  // a machine without IPv6.
  ListenResult listen(int port) override;
  // The addresses of the interfaces that are up, from getifaddrs.
  std::vector<std::string> local_addresses() override;
};

}  // namespace vesk
