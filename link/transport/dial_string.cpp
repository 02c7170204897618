/*
 * Turns what was typed as a dial target into a host and port or a meeting number, and formats such
 * addresses back into text. parse_dial_string drops blanks and then picks a parser by shape: a
 * leading bracket, several colons, or a host with at most one colon. The helpers rely on that
 * sorting and signal refusal with an empty optional, which is passed up unchanged. Nothing is
 * looked up or connected here and no state is kept between calls; a host name is checked for its
 * form alone.
 */
#include "link/transport/dial_string.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

#include "link/transport/meeting_protocol.h"

namespace vesk {
namespace {

constexpr std::size_t kLabelLimit = 63;
constexpr std::size_t kDigitAddressLength = 12;

bool is_digit(char value) {
  return value >= '0' && value <= '9';
}

// The address parser reads a C string: a NUL would end the text early and let what follows it
// through.
bool is_ipv4(const std::string& text) {
  in_addr address{};
  // inet_pton gives 1 for a well-formed address, 0 for malformed text and -1 for an unknown
  // family, so only 1 counts; the parsed bytes are thrown away.
  return text.find('\0') == std::string::npos && inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool is_ipv6(const std::string& text) {
  in6_addr address{};
  return text.find('\0') == std::string::npos && inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

std::optional<int> parse_port(std::string_view text) {
  // The digit check comes first because from_chars would take a leading minus sign.
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) {
    return std::nullopt;
  }
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // A number too long for an int fails through `error`, while 0 and 65536 convert well and are
  // stopped by the range.
  if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
    return std::nullopt;
  }
  return port;
}

// Twelve digits as four groups of three, each at most 255.
std::optional<std::string> digits_as_ipv4(std::string_view digits) {
  if (digits.size() != kDigitAddressLength) {
    return std::nullopt;
  }
  std::string address;
  for (std::size_t group = 0; group < 4; ++group) {
    const std::string_view part = digits.substr(group * 3, 3);
    // The caller has already made sure that all are digits. Going through a number drops leading
    // zeros: "001" becomes 1 and is written "1".
    const int value = (part[0] - '0') * 100 + (part[1] - '0') * 10 + (part[2] - '0');
    if (value > 255) {
      return std::nullopt;
    }
    if (group > 0) {
      address += '.';
    }
    address += std::to_string(value);
  }
  return address;
}

// Letters, digits, hyphens and underscores in labels of 1 to 63, joined by dots; one final
// dot allowed.
bool is_host_name(std::string_view name) {
  // One character beyond the limit is accepted only when it is the final dot, which is not counted
  // as part of the name.
  if (name.empty() || name.size() > kHostNameLimit + 1 ||
      (name.size() > kHostNameLimit && name.back() != '.')) {
    return false;
  }
  if (name.back() == '.') {
    name.remove_suffix(1);
  }
  std::size_t label = 0;
  for (const char value : name) {
    if (value == '.') {
      if (label == 0) {
        return false;
      }
      label = 0;
      continue;
    }
    const bool allowed = is_digit(value) || (value >= 'a' && value <= 'z') ||
                         (value >= 'A' && value <= 'Z') || value == '-' || value == '_';
    if (!allowed || ++label > kLabelLimit) {
      return false;
    }
  }
  // A label still empty here means the name was just "." or ended in two dots.
  return label > 0;
}

// Expects `text` to begin with '['. For "[2001:db8::5]:6400" the bracket closes at index 12, the
// host is the 11 characters between, and ":6400" is left for the port; "[::1]6400" is refused for
// lack of a colon.
std::optional<DialAddress> parse_bracketed(std::string_view text, int default_port) {
  const auto close = text.find(']');
  if (close == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string host(text.substr(1, close - 1));
  if (!is_ipv6(host)) {
    return std::nullopt;
  }
  const std::string_view rest = text.substr(close + 1);
  if (rest.empty()) {
    return DialAddress{host, default_port};
  }
  const auto port = rest.front() == ':' ? parse_port(rest.substr(1)) : std::nullopt;
  if (!port) {
    return std::nullopt;
  }
  return DialAddress{host, *port};
}

std::optional<DialAddress> parse_host_and_port(std::string_view text, int default_port) {
  std::string_view host = text;
  int port = default_port;
  if (const auto colon = text.find(':'); colon != std::string_view::npos) {
    const auto parsed = parse_port(text.substr(colon + 1));
    if (!parsed) {
      return std::nullopt;
    }
    host = text.substr(0, colon);
    port = *parsed;
  }
  // This must come before the host name check, which would accept a bare number such as 5551234 as
  // a label.
  if (!host.empty() && std::all_of(host.begin(), host.end(), is_digit)) {
    auto address = digits_as_ipv4(host);
    if (!address) {
      return std::nullopt;
    }
    return DialAddress{std::move(*address), port};
  }
  // Digits and dots only must be a plain dotted address, never a resolver's shorthand.
  const bool numeric = std::all_of(host.begin(), host.end(),
                                   [](char value) { return is_digit(value) || value == '.'; });
  // An empty host, as in ":6400", counts as numeric because all_of is true for an empty range, and
  // is_ipv4 then refuses it.
  if (numeric ? !is_ipv4(std::string(host)) : !is_host_name(host)) {
    return std::nullopt;
  }
  return DialAddress{std::string(host), port};
}

}  // namespace

std::optional<DialAddress> parse_dial_string(std::string_view dial_string, int default_port) {
  std::string text;
  for (const char value : dial_string) {
    if (value != ' ' && value != '\t') {
      text += value;
    }
  }
  if (text.empty()) {
    return std::nullopt;
  }
  if (text.front() == '[') {
    return parse_bracketed(text, default_port);
  }
  if (std::count(text.begin(), text.end(), ':') > 1) {
    // Only a whole IPv6 address can hold several colons; it then takes the default port.
    if (!is_ipv6(text)) {
      return std::nullopt;
    }
    // "2001:db8::5:6400" ends up here with 6400 as the last group of the address, not as a port.
    return DialAddress{text, default_port};
  }
  return parse_host_and_port(text, default_port);
}

std::optional<std::string> meeting_number(std::string_view dial_string) {
  std::string digits;
  for (const char value : dial_string) {
    if (value == ' ' || value == '\t') {
      continue;
    }
    // The length is tested before appending, so one digit too many refuses the whole string
    // instead of cutting it short.
    if (!is_digit(value) || digits.size() == kLongestMeetingNumber) {
      return std::nullopt;
    }
    digits += value;
  }
  if (digits.size() < kShortestMeetingNumber) {
    return std::nullopt;
  }
  // Kept as text, so leading zeros survive: "00 42" gives "0042".
  return digits;
}

std::optional<DialAddress> parse_service_address(std::string_view text, int default_port) {
  // Blanks are refused here because parse_dial_string would remove them and join "my host" into
  // "myhost".
  if (text.find_first_of(" \t") != std::string_view::npos) {
    return std::nullopt;
  }
  return parse_dial_string(text, default_port);
}

// Expects an IPv6 host without brackets; a colon in the host is what marks it as IPv6.
std::string address_with_port(std::string_view host, int port) {
  const bool ipv6 = host.find(':') != std::string_view::npos;
  // Appended piece by piece: chains of + on strings draw a false overlap warning from GCC 12
  // at -O3.
  std::string text;
  if (ipv6) {
    text += '[';
  }
  text += host;
  if (ipv6) {
    text += ']';
  }
  text += ':';
  text += std::to_string(port);
  return text;
}

std::string dial_address_text(const DialAddress& address) {
  // An IPv6 host is returned bare here, a form parse_dial_string reads back with the default port.
  if (address.port == kDefaultDialPort) {
    return address.host;
  }
  return address_with_port(address.host, address.port);
}

}  // namespace vesk
