#pragma once
// Whether a client takes a file gzipped, by its Accept-Encoding header (RFC 9110, 12.5.3):
// "gzip" (or the old "x-gzip") with a weight above zero, or "*" with one when gzip is not named.

#include <string_view>

namespace vesk::meet {

bool accepts_gzip(std::string_view accept_encoding);

}  // namespace vesk::meet
