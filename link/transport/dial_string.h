#pragma once
// The built-in modem's "phone numbers": where a dial command calls over TCP/IP.
//   host, host:port, an IPv4 address (with or without :port), [IPv6], [IPv6]:port, a bare IPv6
//   address, or exactly 12 digits read as an IPv4 address in groups of three
//   (192168001010 is 192.168.1.10). Blanks are ignored; the port defaults to 6400.
// Any other string of digits, such as a telephone number, is no address: it never reaches a
// name resolver. With a meeting service set, 4 to 8 digits are a number to call through it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr int kDefaultDialPort = 6400;
// The longest host name the resolver takes.
inline constexpr std::size_t kHostNameLimit = 253;

struct DialAddress {
  // A host name or an address, IPv6 without its brackets.
  std::string host;
  int port = kDefaultDialPort;

  bool operator==(const DialAddress&) const = default;
};

// Where `dial_string` calls, or nothing when it names no reachable address.
std::optional<DialAddress> parse_dial_string(std::string_view dial_string,
                                             int default_port = kDefaultDialPort);

// The number of 4 to 8 digits (blanks ignored) that `dial_string` is, or nothing.
std::optional<std::string> meeting_number(std::string_view dial_string);

// A service's address as a setting writes it: host, host:port, an IPv4 address, [IPv6],
// [IPv6]:port or a bare IPv6 address, without blanks; nothing when it is none of these.
std::optional<DialAddress> parse_service_address(std::string_view text, int default_port);

// A host and port as a caller dials them: "192.168.1.10:6400", "[2001:db8::5]:6400".
std::string address_with_port(std::string_view host, int port);
// Where a call goes, as a player writes it: the port only where it is not the default one.
std::string dial_address_text(const DialAddress& address);

}  // namespace vesk
