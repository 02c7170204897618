#pragma once
// Who a client is, for the limits that count per address: an IPv4 address (an IPv4 address
// mapped into IPv6 counts as itself), or an IPv6 network of 64 bits, since one home or one
// server is usually given a whole /64. Behind a trusted reverse proxy, the client is the last
// address the proxy added to X-Forwarded-For.

#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::meet {

// The key the per-address limits count under, printable for the log.
std::string address_key(const boost::asio::ip::address& address);

// The client address a proxy put last into an X-Forwarded-For header, or nothing when the
// header does not end with an address.
std::optional<boost::asio::ip::address> last_forwarded_address(std::string_view header);

// The address as the log shows it: plain, with an IPv4-mapped address shown as IPv4.
std::string printable_address(const boost::asio::ip::address& address);

}  // namespace vesk::meet
