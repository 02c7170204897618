#include "display/code_page_437.h"

#include <gtest/gtest.h>

#include "display/utf8_text.h"

namespace vesk {
namespace {

TEST(CodePage437, MapsTheTableToUnicode) {
  struct Case {
    std::uint8_t byte;
    char32_t code_point;
  };
  for (const Case& example :
       {Case{'A', U'A'}, Case{1, 0x263A}, Case{27, 0x2190}, Case{127, 0x2302}, Case{128, 0x00C7},
        Case{179, 0x2502}, Case{201, 0x2554}, Case{219, 0x2588}, Case{225, 0x00DF},
        Case{254, 0x25A0}, Case{255, 0x00A0}}) {
    EXPECT_EQ(cp437_to_unicode(example.byte), example.code_point) << int(example.byte);
  }
}

TEST(CodePage437, TypedCharactersComeBackAsTheirBytes) {
  // Every printable byte maps to a character that maps back to it
  for (int byte = 32; byte < 256; ++byte) {
    if (byte == 127) {
      continue;
    }
    const char32_t code_point = cp437_to_unicode(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(typed_character_to_cp437(code_point), static_cast<std::uint8_t>(byte)) << byte;
  }
  // Greek beta is typed for the sharp s
  EXPECT_EQ(typed_character_to_cp437(0x03B2), 225);
}

TEST(CodePage437, ControlRangeIsNeverTyped) {
  for (int byte = 0; byte < 32; ++byte) {
    EXPECT_FALSE(typed_character_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(byte))))
        << byte;
  }
  EXPECT_FALSE(typed_character_to_cp437(0x2302));  // the house, byte 127
  EXPECT_FALSE(typed_character_to_cp437(0x20AC));  // the euro sign is not in the code page
}

TEST(CodePage437, TextBecomesUtf8ForTheTerminal) {
  EXPECT_EQ(cp437_to_utf8("Caf\x82 \xDB"), "Caf\xC3\xA9 \xE2\x96\x88");
  EXPECT_EQ(cp437_to_utf8(std::string_view("a\0b", 3)), "a b");
}

TEST(Utf8Text, DecodesAndEncodesEveryLength) {
  const std::u32string text = {U'A', 0x00E9, 0x2588, 0x1F600};
  std::string encoded;
  for (char32_t code_point : text) {
    append_utf8(encoded, code_point);
  }
  EXPECT_EQ(encoded, "A\xC3\xA9\xE2\x96\x88\xF0\x9F\x98\x80");
  EXPECT_EQ(decode_utf8(encoded), text);
}

TEST(Utf8Text, MalformedInputBecomesReplacementCharacters) {
  // A stray continuation byte, an overlong "/", a truncated sequence at the end
  EXPECT_EQ(decode_utf8("\x80"
                        "a\xC0\xAF"
                        "b\xE2\x96"),
            (std::u32string{0xFFFD, U'a', 0xFFFD, U'b', 0xFFFD}));
  // An encoded surrogate
  EXPECT_EQ(decode_utf8("\xED\xA0\x80"), std::u32string{0xFFFD});
}

}  // namespace
}  // namespace vesk
