#pragma once
// The built-in modem as the link port: Hayes commands from the program, calls over TCP/IP.

#include <memory>
#include <optional>

#include "display/link_port.h"
#include "link/transport/dial_string.h"
#include "link/transport/modem_network.h"

namespace vesk {

// A modem that answers calls on TCP port `listen_port` while S0 > 0; with 0 (no valid port
// was set) its S0 command answers "ERROR". With `meeting`, the address of a meeting service
// (an empty host: a setting that was no address), it answers through that service instead and
// dials numbers of 4 to 8 digits through it.
std::unique_ptr<LinkPort> make_built_in_modem_port(
    PortClock clock, int listen_port, const std::optional<DialAddress>& meeting = std::nullopt);

// The same modem over another network, such as a test's or the page's; the meeting service is
// reached through that network too.
std::unique_ptr<LinkPort> make_built_in_modem_port(
    PortClock clock, int listen_port, std::unique_ptr<ModemNetwork> network,
    const std::optional<DialAddress>& meeting = std::nullopt);

}  // namespace vesk
