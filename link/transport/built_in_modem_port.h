#pragma once
// The built-in modem as the link port: Hayes commands from the program, calls over TCP/IP.

#include <memory>

#include "display/link_port.h"
#include "link/transport/modem_network.h"

namespace vesk {

// A modem that answers calls on TCP port `listen_port` while S0 > 0; with 0 (no valid port
// was set) its S0 command answers "ERROR".
std::unique_ptr<LinkPort> make_built_in_modem_port(PortClock clock, int listen_port);

// The same modem over another network, such as a test's.
std::unique_ptr<LinkPort> make_built_in_modem_port(PortClock clock, int listen_port,
                                                   std::unique_ptr<ModemNetwork> network);

}  // namespace vesk
