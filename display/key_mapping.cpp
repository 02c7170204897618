#include "display/key_mapping.h"

#include <string_view>
#include <utility>

#include "display/code_page_437.h"
#include "display/key_buffer.h"
#include "display/utf8_text.h"

namespace vesk {
namespace {

// The PC keyboard's letter rows and their first scan codes; the digit row's Alt codes.
struct LetterRow {
  // A letter's position in the row is added to the row's first code: 's' is at 1, so 30 + 1 = 31.
  std::string_view letters;
  int first_scan_code;
};
constexpr LetterRow kLetterRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
constexpr std::string_view kDigitRow = "1234567890";
constexpr int kFirstAltDigitCode = 120;

constexpr int kShiftTabScanCode = 15;
constexpr int kShiftFunctionBase = 84;
constexpr int kControlFunctionBase = 94;
constexpr int kAltFunctionBase = 104;

bool is_function_key(NamedKey key) {
  // Relies on f1 to f10 standing next to each other in NamedKey, as do the sums that start from
  // f1.
  return key >= NamedKey::f1 && key <= NamedKey::f10;
}

bool is_digit(char32_t character) {
  return character >= '0' && character <= '9';
}

char32_t lower_case(char32_t character) {
  return character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
}

}  // namespace

std::string key_text(NamedKey key) {
  switch (key) {
    case NamedKey::escape:
      return "\x1b";
    case NamedKey::enter:
      return "\r";
    case NamedKey::backspace:
      return "\b";
    case NamedKey::tab:
      return "\t";
    case NamedKey::up:
      return extended_key(72);
    case NamedKey::down:
      return extended_key(80);
    case NamedKey::left:
      return extended_key(75);
    case NamedKey::right:
      return extended_key(77);
    case NamedKey::home:
      return extended_key(71);
    case NamedKey::end:
      return extended_key(79);
    case NamedKey::page_up:
      return extended_key(73);
    case NamedKey::page_down:
      return extended_key(81);
    case NamedKey::insert:
      return extended_key(82);
    case NamedKey::delete_key:
      return extended_key(83);
    case NamedKey::f1:
    case NamedKey::f2:
    case NamedKey::f3:
    case NamedKey::f4:
    case NamedKey::f5:
    case NamedKey::f6:
    case NamedKey::f7:
    case NamedKey::f8:
    case NamedKey::f9:
    case NamedKey::f10:
      // F1..F10 have the consecutive scan codes 59..68.
      return extended_key(59 + static_cast<int>(key) - static_cast<int>(NamedKey::f1));
  }
  return {};
}

std::vector<std::string> key_texts_for_typed_text(std::string_view utf8) {
  std::vector<std::string> texts;
  for (char32_t code_point : decode_utf8(utf8)) {
    if (const auto byte = typed_character_to_cp437(code_point)) {
      texts.emplace_back(1, static_cast<char>(*byte));
    }
  }
  return texts;
}

std::optional<std::string> alt_key_text(char place) {
  for (const LetterRow& row : kLetterRows) {
    if (const auto index = row.letters.find(place); index != std::string_view::npos) {
      return extended_key(row.first_scan_code + static_cast<int>(index));
    }
  }
  if (const auto index = kDigitRow.find(place); place != 0 && index != std::string_view::npos) {
    // '1' is at 0 and gives 120; '0' stands last, at 9, and gives 129.
    return extended_key(kFirstAltDigitCode + static_cast<int>(index));
  }
  return std::nullopt;
}

std::optional<std::string> control_key_text(char32_t letter) {
  const char32_t lower = lower_case(letter);
  if (lower < 'a' || lower > 'z') {
    return std::nullopt;
  }
  return std::string(1, static_cast<char>(lower - 'a' + 1));
}

std::string named_key_text(NamedKey key, const KeyModifiers& modifiers) {
  const bool alt = !modifiers.alt_graph && (modifiers.left_alt || modifiers.right_alt);
  // Alt wins over Ctrl, and Ctrl over Shift: Ctrl+Alt+F3 gives 104 + 2 = 106.
  if (is_function_key(key)) {
    const int index = static_cast<int>(key) - static_cast<int>(NamedKey::f1);
    if (alt) {
      return extended_key(kAltFunctionBase + index);
    }
    if (modifiers.control) {
      return extended_key(kControlFunctionBase + index);
    }
    if (modifiers.shift) {
      return extended_key(kShiftFunctionBase + index);
    }
  }
  if (key == NamedKey::tab && modifiers.shift && !alt && !modifiers.control) {
    return extended_key(kShiftTabScanCode);
  }
  return key_text(key);
}

std::vector<std::string> KeyTranslator::key_down(const KeyPress& press) {
  typed_ = TypedText::keep;
  const KeyModifiers& held = press.modifiers;
  if (press.named) {
    return {named_key_text(*press.named, held)};
  }
  if (held.alt_graph) {
    return {};  // AltGr types what the layout puts there
  }
  if (held.left_alt) {
    typed_ = TypedText::drop;
    if (auto text = alt_key_text(press.place)) {
      return {std::move(*text)};
    }
    return {};
  }
  if (held.right_alt) {
    // Which it is shows only in the text the press types: the plain character, or its own.
    if (auto text = alt_key_text(press.place)) {
      typed_ = TypedText::alt_if_plain;
      plain_character_ = lower_case(press.character);
      alt_text_ = std::move(*text);
    }
    return {};
  }
  if (held.control) {
    typed_ = TypedText::drop;
    // By the layout's letter, as the PC's keyboard driver did; by place where it has none.
    if (auto text = control_key_text(press.character)) {
      return {std::move(*text)};
    }
    if (auto text = control_key_text(static_cast<unsigned char>(press.place))) {
      return {std::move(*text)};
    }
    return {};
  }
  // The number row gives digits on every layout: where its key types no digit without Shift
  // (AZERTY's "&", "é", ...), it gives the digit of its place instead; with Shift it types
  // what the layout puts there, as usual. Told by the text it types, since SDL reports the
  // number row's keys as digits whatever the layout.
  if (!held.shift && is_digit(static_cast<unsigned char>(press.place))) {
    typed_ = TypedText::digit_of_place;
    place_ = press.place;
  }
  return {};
}

std::vector<std::string> KeyTranslator::text_typed(std::string_view utf8) {
  const TypedText typed = std::exchange(typed_, TypedText::keep);
  switch (typed) {
    case TypedText::drop:
      return {};
    case TypedText::alt_if_plain: {
      const std::u32string characters = decode_utf8(utf8);
      if (characters.size() == 1 && plain_character_ != 0 &&
          lower_case(characters[0]) == plain_character_) {
        return {alt_text_};
      }
      break;
    }
    case TypedText::digit_of_place: {
      const std::u32string characters = decode_utf8(utf8);
      if (characters.size() == 1 && !is_digit(characters[0])) {
        return {std::string(1, place_)};
      }
      break;
    }
    case TypedText::keep:
      break;
  }
  return key_texts_for_typed_text(utf8);
}

}  // namespace vesk
