/*
 * Turns a client's address into the text that limits count under and logs show, and reads an
 * address out of a proxy's header. Every result passes through unmapped first, so that an IPv4
 * client has one key whichever kind of socket took it.
 */
#include "meet/client_address.h"

#include <boost/system/error_code.hpp>

namespace vesk::meet {
namespace {

boost::asio::ip::address unmapped(const boost::asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
  }
  return address;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string address_key(const boost::asio::ip::address& address) {
  const boost::asio::ip::address plain = unmapped(address);
  // Loopback keeps its whole address: the IPv6 one has its only set bit in the low half, which the
  // loop below clears.
  if (plain.is_v4() || plain.is_loopback()) {
    return plain.to_string();
  }
  boost::asio::ip::address_v6::bytes_type bytes = plain.to_v6().to_bytes();
  // Bytes 8 to 15 are the lower 64 bits, so all hosts of one /64 end with the same key.
  for (std::size_t index = 8; index < bytes.size(); ++index) {
    bytes[index] = 0;
  }
  return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

std::optional<boost::asio::ip::address> last_forwarded_address(std::string_view header) {
  // Without a comma the whole header is the one entry. For "a, b" the text after the comma is "
  // b", trimmed to "b"; an empty last entry fails to parse and gives nothing.
  const auto comma = header.rfind(',');
  std::string_view last =
      trimmed(comma == std::string_view::npos ? header : header.substr(comma + 1));
  // An IPv6 address may come in brackets.
  if (last.size() > 2 && last.front() == '[' && last.back() == ']') {
    last = last.substr(1, last.size() - 2);
  }
  boost::system::error_code error;
  const boost::asio::ip::address address = boost::asio::ip::make_address(std::string(last), error);
  if (error) {
    return std::nullopt;
  }
  return unmapped(address);
}

std::string printable_address(const boost::asio::ip::address& address) {
  return unmapped(address).to_string();
}

}  // namespace vesk::meet
