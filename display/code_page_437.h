#pragma once
// Code page 437, the PC's character set: what each byte of the text screen shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// Bytes 1..31 and 127 are the PC's picture characters; byte 0 shows nothing.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte a typed character stands for. Only printable bytes (32..126, 128..255) are
// offered: a typed arrow symbol must never pass for a control key such as Esc.
std::optional<std::uint8_t> typed_character_to_cp437(char32_t code_point);

// Text screen bytes as UTF-8, for the terminal.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace vesk
