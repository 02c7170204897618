/*
 * Turns UTF-8 bytes into code points and appends single code points as UTF-8. Both directions put
 * U+FFFD in place of surrogates and values above 0x10FFFF, so neither lets one through.
 */
#include "display/utf8_text.h"

namespace vesk {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

std::u32string decode_utf8(std::string_view text) {
  std::u32string decoded;
  std::size_t index = 0;
  while (index < text.size()) {
    const auto lead = static_cast<unsigned char>(text[index]);
    std::size_t length = 0;
    char32_t code_point = 0;
    // The least value that needs this length. It exposes overlong forms: C0 80 decodes to 0, below
    // 0x80, and is replaced.
    char32_t smallest = 0;
    if (lead < 0x80) {
      length = 1;
      code_point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code_point = lead & 0x1FU;
      smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code_point = lead & 0x0FU;
      smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code_point = lead & 0x07U;
      smallest = 0x10000;
    } else {
      // A stray continuation byte or F8 to FF: one byte is skipped and decoding resumes at the
      // next.
      decoded.push_back(kReplacement);
      ++index;
      continue;
    }
    std::size_t taken = 1;
    // Stops before a byte that is no continuation, leaving it to be the next lead: E2 41 gives
    // U+FFFD, then "A".
    while (taken < length && index + taken < text.size() &&
           is_continuation(static_cast<unsigned char>(text[index + taken]))) {
      // Each continuation byte adds six low bits: C3 A9 gives 0x03, then 0xC0 | 0x29 = 0xE9.
      code_point = (code_point << 6) | (static_cast<unsigned char>(text[index + taken]) & 0x3FU);
      ++taken;
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    if (taken < length || code_point < smallest || code_point > 0x10FFFF || surrogate) {
      decoded.push_back(kReplacement);
    } else {
      decoded.push_back(code_point);
    }
    index += taken;
  }
  return decoded;
}

void append_utf8(std::string& text, char32_t code_point) {
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    // The replacement then takes the three-byte branch below, as EF BF BD.
    code_point = kReplacement;
  }
  if (code_point < 0x80) {
    text += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    text += static_cast<char>(0xC0 | (code_point >> 6));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    text += static_cast<char>(0xE0 | (code_point >> 12));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code_point >> 18));
    text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace vesk
