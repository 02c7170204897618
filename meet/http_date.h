#pragma once
// HTTP's dates (RFC 9110, 5.6.7): written as IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT";
// read in that form and in the two obsolete ones clients may still send (RFC 850's
// "Sunday, 06-Nov-94 08:49:37 GMT" and asctime's "Sun Nov  6 08:49:37 1994").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::meet {

// Seconds since 1970-01-01 00:00:00 UTC as an IMF-fixdate.
std::string http_date(std::int64_t unix_seconds);

// The seconds a date names; nothing for anything that is no valid date.
std::optional<std::int64_t> parse_http_date(std::string_view text);

}  // namespace vesk::meet
