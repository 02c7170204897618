#pragma once
// Which device stands behind COM1 and COM2: `VESK_COM1` / `VESK_COM2` name a serial device;
// unset, the port is the built-in modem, which listens on `VESK_MODEM_PORT` (default 6400), or
// with `VESK_MEETING` (host[:port], default port 6401) answers and dials numbers through that
// meeting service.

#include <memory>
#include <optional>
#include <string_view>

#include "display/link_port.h"
#include "link/transport/dial_string.h"

namespace vesk {

inline constexpr int kDefaultModemPort = 6400;

// The TCP port the built-in modem answers on: `text` as a whole number 1..65535, or nothing.
std::optional<int> parse_modem_port(std::string_view text);

// The meeting service `VESK_MEETING` names, from its text: nothing when it is unset or empty;
// a malformed one is said on standard error and gives an empty host, so that the modem
// answers and dials numbers as if the service could not be reached.
std::optional<DialAddress> meeting_service_setting(const char* text);

// Link port `number` as the environment sets it. Throws ProgramError 68 when there is no such
// port or its device cannot be opened, 24 when a serial device's DSR does not come up.
std::unique_ptr<LinkPort> open_configured_link_port(int number, PortClock clock);

}  // namespace vesk
