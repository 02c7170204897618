// The built-in modem over TCP/IP, apart from the modem itself, so that a build without sockets
// can have the modem over another network.
#include <utility>

#include "link/transport/built_in_modem_port.h"
#include "link/transport/tcp_network.h"

namespace vesk {

std::unique_ptr<LinkPort> make_built_in_modem_port(PortClock clock, int listen_port,
                                                   const std::optional<DialAddress>& meeting) {
  return make_built_in_modem_port(std::move(clock), listen_port, std::make_unique<TcpNetwork>(),
                                  meeting);
}

}  // namespace vesk
