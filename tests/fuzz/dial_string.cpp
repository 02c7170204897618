// The built-in modem's dial strings. Input: the text after the dial command.
//
// Always: a string that names an address gives a host of 1 to 253 printable characters (one
// final dot of a fully qualified name besides), a port 1..65535, and nothing a resolver could
// take for something else: an IPv6 address where there is a colon, else letters, digits, hyphens,
// underscores and dots; a host of digits and dots only is a dotted IPv4 address, and digits
// alone are never a host (a telephone number is no address; 12 digits are the dotted address
// in groups of three). Written out again, the address reads back the same.

#include "link/transport/dial_string.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_check.h"

namespace {

bool is_digit(char value) {
  return value >= '0' && value <= '9';
}

bool is_name_character(char value) {
  return is_digit(value) || (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z') ||
         value == '-' || value == '_' || value == '.';
}

// Four groups of one to three digits, each at most 255, joined by dots.
bool is_dotted_ipv4(std::string_view host) {
  int groups = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = std::min(host.find('.', start), host.size());
    const std::string_view group = host.substr(start, dot - start);
    if (group.empty() || group.size() > 3 || !std::all_of(group.begin(), group.end(), is_digit) ||
        std::stoi(std::string(group)) > 255) {
      return false;
    }
    ++groups;
    if (dot == host.size()) {
      return groups == 4;
    }
    start = dot + 1;
  }
}

bool is_ipv6(const std::string& host) {
  in6_addr address{};
  return inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

// The text without its blanks, and without a trailing ":port" unless it is an IPv6 address.
std::string host_part(std::string_view dial_string) {
  std::string text;
  for (const char value : dial_string) {
    if (value != ' ' && value != '\t') {
      text += value;
    }
  }
  if (std::count(text.begin(), text.end(), ':') == 1) {
    text.erase(text.find(':'));
  }
  return text;
}

std::string written_out(const vesk::DialAddress& address) {
  const bool ipv6 = address.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = vesk::fuzzing::input_text(data, size);
  const std::optional<vesk::DialAddress> address = vesk::parse_dial_string(text);
  const std::string typed_host = host_part(text);
  const bool typed_digits_only =
      !typed_host.empty() && std::all_of(typed_host.begin(), typed_host.end(), is_digit);
  if (!address) {
    return 0;
  }
  const std::string& host = address->host;
  VESK_FUZZ_CHECK(!host.empty());
  const std::size_t final_dot = host.back() == '.' ? 1 : 0;
  VESK_FUZZ_CHECK(host.size() - final_dot <= vesk::kHostNameLimit);
  VESK_FUZZ_CHECK(address->port >= 1 && address->port <= 65535);
  // What the resolver reads is all there is: no NUL, no blank, no control character.
  VESK_FUZZ_CHECK(
      std::all_of(host.begin(), host.end(), [](char value) { return value > ' ' && value < 127; }));

  if (host.find(':') != std::string::npos) {
    VESK_FUZZ_CHECK(is_ipv6(host));
  } else {
    VESK_FUZZ_CHECK(std::all_of(host.begin(), host.end(), is_name_character));
    VESK_FUZZ_CHECK(!std::all_of(host.begin(), host.end(), is_digit));
    if (std::all_of(host.begin(), host.end(),
                    [](char value) { return is_digit(value) || value == '.'; })) {
      VESK_FUZZ_CHECK(is_dotted_ipv4(host));
    }
  }
  if (typed_digits_only) {
    // Only twelve digits pass, read in groups of three.
    VESK_FUZZ_CHECK(typed_host.size() == 12);
    std::string dotted;
    for (std::size_t group = 0; group < 4; ++group) {
      dotted +=
          (group == 0 ? "" : ".") + std::to_string(std::stoi(typed_host.substr(group * 3, 3)));
    }
    VESK_FUZZ_CHECK(host == dotted);
  }
  VESK_FUZZ_CHECK(vesk::parse_dial_string(written_out(*address)) == address);
  return 0;
}
