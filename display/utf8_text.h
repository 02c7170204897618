#pragma once
// UTF-8 in and out: typed text arrives as UTF-8, and the terminal is written in it.

#include <string>
#include <string_view>

namespace vesk {

// Malformed or truncated sequences each become U+FFFD, so bad input never stops the decoding.
std::u32string decode_utf8(std::string_view text);
void append_utf8(std::string& text, char32_t code_point);

}  // namespace vesk
