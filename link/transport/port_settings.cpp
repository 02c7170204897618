/*
 * Reads the environment whenever a link port is opened and builds the port it asks for: a serial
 * device if the port's own variable names one, otherwise the built-in modem. A malformed modem
 * setting is reported and still passed on as a marker value, so a typing mistake does not quietly
 * turn into the default.
 */
#include "link/transport/port_settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/errors.h"
#include "link/transport/built_in_modem_port.h"
#include "link/transport/meeting_protocol.h"
#include "link/transport/serial_device.h"

namespace vesk {

std::optional<int> parse_modem_port(std::string_view text) {
  int port = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, port);
  // The whole text must be digits: "6400x" stops short of the end, " 6400" does not parse at all,
  // and "70000" parses but is out of range.
  if (text.empty() || error != std::errc() || stop != end || port < 1 || port > 65535) {
    return std::nullopt;
  }
  return port;
}

std::optional<DialAddress> meeting_service_setting(const char* text) {
  if (text == nullptr || *text == '\0') {
    return std::nullopt;
  }
  if (auto address = parse_service_address(text, kDefaultMeetingPort)) {
    return address;
  }
  std::fprintf(stderr,
               "VESK_MEETING is not host, host:port or [IPv6 address]:port of a meeting service: "
               "%s\n",
               text);
  return DialAddress{"", kDefaultMeetingPort};
}

std::unique_ptr<LinkPort> open_configured_link_port(int number, PortClock clock) {
  if (number != 1 && number != 2) {
    throw ProgramError(kDeviceUnavailable, "NO LINK PORT " + std::to_string(number));
  }
  const std::string device_variable = "VESK_COM" + std::to_string(number);
  if (const char* device = std::getenv(device_variable.c_str()); device != nullptr && *device) {
    return open_serial_device(device, std::move(clock));
  }
  // A malformed port leaves the modem without one: its S0 command then answers "ERROR".
  int listen_port = kDefaultModemPort;
  if (const char* port_text = std::getenv("VESK_MODEM_PORT"); port_text != nullptr) {
    const auto port = parse_modem_port(port_text);
    if (!port) {
      std::fprintf(stderr, "VESK_MODEM_PORT is not a port number from 1 to 65535: %s\n", port_text);
    }
    // 0 lies outside 1 to 65535, so it cannot be mistaken for a real port. A variable that is set
    // but empty also ends here.
    listen_port = port.value_or(0);
  }
  return make_built_in_modem_port(std::move(clock), listen_port,
                                  meeting_service_setting(std::getenv("VESK_MEETING")));
}

}  // namespace vesk
