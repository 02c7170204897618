#pragma once
// Which device stands behind COM1 and COM2: `VESK_COM1` / `VESK_COM2` name a serial device;
// unset, the port is the built-in modem, which listens on `VESK_MODEM_PORT` (default 6400).

#include <memory>
#include <optional>
#include <string_view>

#include "display/link_port.h"

namespace vesk {

inline constexpr int kDefaultModemPort = 6400;

// The TCP port the built-in modem answers on: `text` as a whole number 1..65535, or nothing.
std::optional<int> parse_modem_port(std::string_view text);

// Link port `number` as the environment sets it. Throws ProgramError 68 when there is no such
// port or its device cannot be opened, 24 when a serial device's DSR does not come up.
std::unique_ptr<LinkPort> open_configured_link_port(int number, PortClock clock);

}  // namespace vesk
