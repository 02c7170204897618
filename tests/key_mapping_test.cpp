#include "display/key_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk {
namespace {

using namespace std::string_literals;

struct NamedKeyCase {
  NamedKey key;
  std::string text;
};

void PrintTo(const NamedKeyCase& example, std::ostream* out) {
  *out << "key " << static_cast<int>(example.key) << " gives " << example.text.size()
       << " characters, the last " << static_cast<int>(example.text.back());
}

class KeyMappingNamed : public ::testing::TestWithParam<NamedKeyCase> {};

TEST_P(KeyMappingNamed, GivesTheControlCharacterOrZeroAndTheScanCode) {
  EXPECT_EQ(key_text(GetParam().key), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(PcKeys, KeyMappingNamed,
                         ::testing::Values(NamedKeyCase{NamedKey::escape, "\x1b"},
                                           NamedKeyCase{NamedKey::enter, "\r"},
                                           NamedKeyCase{NamedKey::backspace, "\b"},
                                           NamedKeyCase{NamedKey::tab, "\t"},
                                           NamedKeyCase{NamedKey::up, "\0"s + char(72)},
                                           NamedKeyCase{NamedKey::down, "\0"s + char(80)},
                                           NamedKeyCase{NamedKey::left, "\0"s + char(75)},
                                           NamedKeyCase{NamedKey::right, "\0"s + char(77)},
                                           NamedKeyCase{NamedKey::home, "\0"s + char(71)},
                                           NamedKeyCase{NamedKey::end, "\0"s + char(79)},
                                           NamedKeyCase{NamedKey::page_up, "\0"s + char(73)},
                                           NamedKeyCase{NamedKey::page_down, "\0"s + char(81)},
                                           NamedKeyCase{NamedKey::insert, "\0"s + char(82)},
                                           NamedKeyCase{NamedKey::delete_key, "\0"s + char(83)},
                                           NamedKeyCase{NamedKey::f1, "\0"s + char(59)},
                                           NamedKeyCase{NamedKey::f2, "\0"s + char(60)},
                                           NamedKeyCase{NamedKey::f5, "\0"s + char(63)},
                                           NamedKeyCase{NamedKey::f10, "\0"s + char(68)}));

TEST(KeyMapping, ArrowIsTwoCharactersBeginningWithZero) {
  const std::string up = key_text(NamedKey::up);
  ASSERT_EQ(up.size(), 2U);
  EXPECT_EQ(up[0], '\0');
  EXPECT_EQ(up[1], char(72));
}

TEST(KeyMapping, TypedTextGivesOneKeyPerCharacter) {
  // Given typed text with letters in both cases, a digit and a blank
  // When mapped
  const auto keys = key_texts_for_typed_text("aB3 ");

  // Then each character is one key text, as typed
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "B", "3", " "}));
}

TEST(KeyMapping, TypedAccentedLettersBecomeCodePage437Bytes) {
  // "é" (U+00E9) is byte 130, "ü" 129, "£" 156 on the PC
  EXPECT_EQ(key_texts_for_typed_text("\xC3\xA9\xC3\xBC\xC2\xA3"),
            (std::vector<std::string>{"\x82", "\x81", "\x9C"}));
}

TEST(KeyMapping, TypedCharactersOutsideTheCodePageAreDropped) {
  // Given a euro sign, a CJK character and broken UTF-8 around a letter
  // When mapped
  const auto keys = key_texts_for_typed_text(
      "\xE2\x82\xAC\xE4\xB8\xAD"
      "a\xFF");

  // Then only the letter remains
  EXPECT_EQ(keys, (std::vector<std::string>{"a"}));
}

TEST(KeyMapping, TypedArrowSymbolNeverPassesForAControlKey) {
  // "←" is byte 27 in code page 437, the same as Esc; typed, it must not end anything
  EXPECT_TRUE(key_texts_for_typed_text("\xE2\x86\x90").empty());
  // and "♪" (byte 13) must not pass for Enter
  EXPECT_TRUE(key_texts_for_typed_text("\xE2\x99\xAA").empty());
}

}  // namespace
}  // namespace vesk
