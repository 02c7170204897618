#include "display/key_mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {
namespace {

using namespace std::string_literals;

struct NamedKeyCase {
  NamedKey key;
  std::string text;
};

// The key's name as the keyboard shows it, for test names and messages.
std::string key_name(NamedKey key) {
  // Indexed by the enum's value, so the order must follow NamedKey. The names also end up in test
  // names, where GoogleTest takes only letters, digits and underscores: hence DeleteKey without a
  // blank.
  static constexpr const char* kNames[] = {
      "Escape", "Enter", "Backspace", "Tab",      "Up",     "Down",      "Left", "Right",
      "Home",   "End",   "PageUp",    "PageDown", "Insert", "DeleteKey", "F1",   "F2",
      "F3",     "F4",    "F5",        "F6",       "F7",     "F8",        "F9",   "F10"};
  return kNames[static_cast<int>(key)];
}

// GoogleTest calls this to describe a case. The last byte is shown as a number because the texts
// hold control characters: Up gives 2 characters, the last 72. The text must not be empty, as
// back() needs a character.
void PrintTo(const NamedKeyCase& example, std::ostream* out) {
  *out << key_name(example.key) << " gives " << example.text.size() << " characters, the last "
       << static_cast<int>(example.text.back());
}

class KeyMappingNamed : public ::testing::TestWithParam<NamedKeyCase> {};

TEST_P(KeyMappingNamed, GivesTheControlCharacterOrZeroAndTheScanCode) {
  EXPECT_EQ(key_text(GetParam().key), GetParam().text);
}

// The s suffix keeps the zero byte, at which a plain C string would end. The scan code is appended
// as char(72), since digits written straight after \0 would be taken as part of an octal escape.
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
                                           NamedKeyCase{NamedKey::f10, "\0"s + char(68)}),
                         [](const ::testing::TestParamInfo<NamedKeyCase>& case_info) {
                           return key_name(case_info.param.key);
                         });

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

// Each pair of UTF-8 bytes becomes one key text of a single byte: C3 A9 gives 0x82, so six bytes
// in give three keys out.
TEST(KeyMapping, TypedAccentedLettersBecomeCodePage437Bytes) {
  // "é" (U+00E9) is byte 130, "ü" 129, "£" 156 on the PC
  EXPECT_EQ(key_texts_for_typed_text("\xC3\xA9\xC3\xBC\xC2\xA3"),
            (std::vector<std::string>{"\x82", "\x81", "\x9C"}));
}

// Unmappable input leaves no substitute such as a question mark, and the stray byte 0xFF does not
// take the letter before it along.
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

// --- Modifiers. ---

KeyModifiers shift() {
  // Members not named stay at their defaults. Where several are named, they must stand in
  // KeyModifiers's own order, as in {.shift = true, .control = true}.
  return {.shift = true};
}
KeyModifiers control() {
  return {.control = true};
}
KeyModifiers left_alt() {
  return {.left_alt = true};
}
KeyModifiers right_alt() {
  return {.right_alt = true};
}

// A letter or digit key: `place` on a US keyboard, `character` what the layout puts there.
KeyPress key_at(char place, char32_t character, KeyModifiers modifiers = {}) {
  // No named key here. A place of 0 is used for a key that has no Alt code.
  return KeyPress{std::nullopt, character, place, modifiers};
}
KeyPress key_at(char place, KeyModifiers modifiers = {}) {
  // On a US layout place and character agree. Going through unsigned char keeps a char above 127
  // from turning into a huge char32_t where char is signed.
  return key_at(place, static_cast<unsigned char>(place), modifiers);
}
KeyPress named(NamedKey key, KeyModifiers modifiers = {}) {
  return KeyPress{key, 0, 0, modifiers};
}

std::string extended(int scan_code) {
  // Codes up to 129 occur; above 127 the cast may give a negative char, but the byte is the same
  // and so the comparison holds.
  return "\0"s + static_cast<char>(scan_code);
}

struct PressCase {
  std::string name;
  KeyPress press;
  std::optional<std::string> typed;  // the text the press types, as UTF-8, if any
  // The key texts the press gives, those of key_down before those of text_typed; empty if the
  // program reads nothing.
  std::vector<std::string> keys;
};

void PrintTo(const PressCase& example, std::ostream* out) {
  *out << example.name;
}

class KeyMappingPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(KeyMappingPress, GivesWhatThePcKeyboardGave) {
  // Given a translator
  KeyTranslator translator;
  // When the key goes down and then types its text, as the keyboard reports them
  std::vector<std::string> keys = translator.key_down(GetParam().press);
  // Without text there is no call at all: right Alt+Q then gives nothing, as key_down leaves it to
  // the text to decide. Typing "q" makes it Alt+Q, code 16, while "@" makes it AltGr and passes
  // through.
  if (GetParam().typed) {
    for (std::string& key : translator.text_typed(*GetParam().typed)) {
      keys.push_back(std::move(key));
    }
  }
  // Then the program reads exactly these key texts
  EXPECT_EQ(keys, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMappingPress,
    ::testing::Values(
        PressCase{"PlainLetterTypesItself", key_at('q'), "q", {"q"}},
        PressCase{"ShiftedLetterTypesCapital", key_at('q', shift()), "Q", {"Q"}},
        PressCase{"ControlAIsOne", key_at('a', control()), std::nullopt, {"\x01"}},
        PressCase{"ControlZIsTwentySix", key_at('z', control()), std::nullopt, {"\x1a"}},
        PressCase{
            "ControlShiftCIsThree", key_at('c', {.shift = true, .control = true}), "C", {"\x03"}},
        PressCase{
            "ControlGoesByTheLayoutsLetter", key_at('q', U'a', control()), std::nullopt, {"\x01"}},
        PressCase{"ControlWithoutLatinLetterGoesByPlace",
                  key_at('d', U'\u0432', control()),
                  std::nullopt,
                  {"\x04"}},
        PressCase{"ControlDigitGivesNothing", key_at('1', control()), "1", {}},
        PressCase{"AltQIsSixteen", key_at('q', left_alt()), "q", {extended(16)}},
        PressCase{"AltPIsTwentyFive", key_at('p', left_alt()), "p", {extended(25)}},
        PressCase{"AltAIsThirty", key_at('a', left_alt()), "a", {extended(30)}},
        PressCase{"AltLIsThirtyEight", key_at('l', left_alt()), "l", {extended(38)}},
        PressCase{"AltZIsFortyFour", key_at('z', left_alt()), "z", {extended(44)}},
        PressCase{"AltMIsFifty", key_at('m', left_alt()), "m", {extended(50)}},
        PressCase{"AltOneIsOneHundredTwenty", key_at('1', left_alt()), "1", {extended(120)}},
        PressCase{"AltNineIsOneHundredTwentyEight", key_at('9', left_alt()), "9", {extended(128)}},
        PressCase{"AltZeroIsOneHundredTwentyNine", key_at('0', left_alt()), "0", {extended(129)}},
        PressCase{"AltShiftQIsStillSixteen",
                  key_at('q', {.shift = true, .left_alt = true}),
                  "Q",
                  {extended(16)}},
        PressCase{"AltBeatsControl",
                  key_at('q', {.control = true, .left_alt = true}),
                  std::nullopt,
                  {extended(16)}},
        PressCase{"AltGoesByPlaceNotLetter", key_at('q', U'a', left_alt()), "a", {extended(16)}},
        PressCase{"AltOnAKeyWithoutCodeGivesNothing", key_at(0, U'-', left_alt()), "-", {}},
        PressCase{
            "RightAltTypingThePlainLetterIsAlt", key_at('q', right_alt()), "q", {extended(16)}},
        PressCase{"RightAltShiftTypingTheCapitalIsAlt",
                  key_at('q', {.shift = true, .right_alt = true}),
                  "Q",
                  {extended(16)}},
        PressCase{"RightAltTypingItsOwnCharacterIsAltGr", key_at('q', right_alt()), "@", {"@"}},
        PressCase{"AltGrDigitTypesItsCharacter", key_at('2', right_alt()), "\xC2\xB2", {"\xFD"}},
        PressCase{"AltGrCharacterOutsideTheCodePageIsDropped",
                  key_at('e', right_alt()),
                  "\xE2\x82\xAC",
                  {}},
        PressCase{"RightAltTypingNothingGivesNothing", key_at('q', right_alt()), std::nullopt, {}},
        PressCase{"ModeSwitchIsAlwaysAltGr",
                  key_at('q', {.left_alt = true, .alt_graph = true}),
                  "@",
                  {"@"}},
        PressCase{"ShiftTabIsFifteen", named(NamedKey::tab, shift()), std::nullopt, {extended(15)}},
        PressCase{"ControlTabIsTab", named(NamedKey::tab, control()), std::nullopt, {"\t"}},
        PressCase{
            "ShiftF1IsEightyFour", named(NamedKey::f1, shift()), std::nullopt, {extended(84)}},
        PressCase{
            "ShiftF10IsNinetyThree", named(NamedKey::f10, shift()), std::nullopt, {extended(93)}},
        PressCase{
            "ControlF1IsNinetyFour", named(NamedKey::f1, control()), std::nullopt, {extended(94)}},
        PressCase{"ControlF10IsOneHundredThree",
                  named(NamedKey::f10, control()),
                  std::nullopt,
                  {extended(103)}},
        PressCase{"AltF1IsOneHundredFour",
                  named(NamedKey::f1, left_alt()),
                  std::nullopt,
                  {extended(104)}},
        PressCase{"RightAltF10IsOneHundredThirteen",
                  named(NamedKey::f10, right_alt()),
                  std::nullopt,
                  {extended(113)}},
        PressCase{"ControlUpIsUp", named(NamedKey::up, control()), std::nullopt, {extended(72)}},
        PressCase{"AltEscapeIsEscape", named(NamedKey::escape, left_alt()), std::nullopt, {"\x1b"}},
        // The number row gives digits by place where the layout puts no digit on the key.
        PressCase{"AzertyOneKeyGivesOne", key_at('1', U'&'), "&", {"1"}},
        // SDL reports the number row's keys as digits whatever the layout: the text tells.
        PressCase{"AzertyOneKeyReportedAsADigitGivesOne", key_at('1'), "&", {"1"}},
        PressCase{"DigitRowKeyTypingNothingGivesNothing", key_at('3', U'"'), std::nullopt, {}},
        PressCase{"AzertyTwoKeyGivesTwoNotItsAccent", key_at('2', U'\u00e9'), "\xC3\xA9", {"2"}},
        PressCase{"AzertyZeroKeyGivesZero", key_at('0', U'\u00e0'), "\xC3\xA0", {"0"}},
        PressCase{"ShiftedAzertyOneKeyTypesItsOne", key_at('1', U'&', shift()), "1", {"1"}},
        PressCase{"ShiftedDigitKeyTypesTheLayoutsCharacter", key_at('1', shift()), "!", {"!"}},
        PressCase{"AltOnAzertyOneKeyIsAltOne", key_at('1', U'&', left_alt()), "&", {extended(120)}},
        PressCase{"AltGrOnAzertyTwoKeyTypesItsCharacter",
                  key_at('2', U'\u00e9', right_alt()),
                  "~",
                  {"~"}},
        PressCase{"LettersFollowTheirLabelsNotTheirPlace", key_at('q', U'a'), "a", {"a"}},
        PressCase{
            "KeyOffTheNumberRowTypesItsCharacter", key_at(0, U'\u00e9'), "\xC3\xA9", {"\x82"}}),
    [](const ::testing::TestParamInfo<PressCase>& case_info) { return case_info.param.name; });

TEST(KeyMapping, TextAfterAnAltKeyIsDroppedOnlyForThatPress) {
  // Given Alt+Q, whose typed "q" must not reach the program
  KeyTranslator translator;
  EXPECT_EQ(translator.key_down(key_at('q', left_alt())), (std::vector<std::string>{extended(16)}));
  // The key text came from key_down; passing this on too would make one press count twice.
  EXPECT_TRUE(translator.text_typed("q").empty());
  // When Q is then pressed alone, after a Ctrl+C that typed nothing
  EXPECT_EQ(translator.key_down(key_at('c', control())), (std::vector<std::string>{"\x03"}));
  // A plain letter gives nothing on key_down, as it comes with its text. This press must also end
  // the dropping of text that Ctrl+C began and no text used up; otherwise the "q" below would be
  // lost.
  EXPECT_TRUE(translator.key_down(key_at('q')).empty());
  // Then it types its letter, and so does text that no key press announced (a paste)
  EXPECT_EQ(translator.text_typed("q"), (std::vector<std::string>{"q"}));
  EXPECT_EQ(translator.text_typed("ok"), (std::vector<std::string>{"o", "k"}));
}

TEST(KeyMapping, AltCodesCoverTheLetterRowsAndTheDigitRow) {
  // Every letter has a code, rows consecutive from Q, A and Z; every digit from 1 to 0
  const std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm", "1234567890"};
  // The code of each row's first key. The rest follow by position: P is tenth from Q, 16 + 9 = 25,
  // and 0 stands after 9, at 120 + 9 = 129.
  const int first_codes[] = {16, 30, 44, 120};
  for (int row = 0; row < 4; ++row) {
    for (std::size_t index = 0; index < rows[row].size(); ++index) {
      EXPECT_EQ(alt_key_text(rows[row][index]),
                extended(first_codes[row] + static_cast<int>(index)))
          << rows[row][index];
    }
  }
  // A key without a code gives nullopt, not an empty text; the digit row ends at 0, so '-' has
  // none.
  EXPECT_EQ(alt_key_text(0), std::nullopt);
  EXPECT_EQ(alt_key_text('-'), std::nullopt);
}

TEST(KeyMapping, DigitRowKeyChangesOnlyItsOwnText) {
  // Given AZERTY's "1" key, whose "&" gives its digit
  KeyTranslator translator;
  EXPECT_TRUE(translator.key_down(key_at('1', U'&')).empty());
  EXPECT_EQ(translator.text_typed("&"), (std::vector<std::string>{"1"}));
  // When the next key is a letter of the same layout
  EXPECT_TRUE(translator.key_down(key_at('q', U'a')).empty());
  // Then it types its own letter again
  EXPECT_EQ(translator.text_typed("a"), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace vesk
