#include "display/web/browser_keys.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "display/utf8_text.h"

namespace vesk {
namespace {

struct NamedKeyValue {
  std::string_view key;
  NamedKey named;
};

constexpr std::array kNamedKeys = {
    NamedKeyValue{"Escape", NamedKey::escape},
    NamedKeyValue{"Esc", NamedKey::escape},
    NamedKeyValue{"Enter", NamedKey::enter},
    NamedKeyValue{"Backspace", NamedKey::backspace},
    NamedKeyValue{"Tab", NamedKey::tab},
    NamedKeyValue{"ArrowUp", NamedKey::up},
    NamedKeyValue{"ArrowDown", NamedKey::down},
    NamedKeyValue{"ArrowLeft", NamedKey::left},
    NamedKeyValue{"ArrowRight", NamedKey::right},
    NamedKeyValue{"Home", NamedKey::home},
    NamedKeyValue{"End", NamedKey::end},
    NamedKeyValue{"PageUp", NamedKey::page_up},
    NamedKeyValue{"PageDown", NamedKey::page_down},
    NamedKeyValue{"Insert", NamedKey::insert},
    NamedKeyValue{"Delete", NamedKey::delete_key},
    NamedKeyValue{"F1", NamedKey::f1},
    NamedKeyValue{"F2", NamedKey::f2},
    NamedKeyValue{"F3", NamedKey::f3},
    NamedKeyValue{"F4", NamedKey::f4},
    NamedKeyValue{"F5", NamedKey::f5},
    NamedKeyValue{"F6", NamedKey::f6},
    NamedKeyValue{"F7", NamedKey::f7},
    NamedKeyValue{"F8", NamedKey::f8},
    NamedKeyValue{"F9", NamedKey::f9},
    NamedKeyValue{"F10", NamedKey::f10},
};

std::optional<NamedKey> named_key_of(std::string_view key) {
  for (const NamedKeyValue& entry : kNamedKeys) {
    if (entry.key == key) {
      return entry.named;
    }
  }
  return std::nullopt;
}

// The one character a printable key's `key` holds; 0 for named and modifier keys ("Shift",
// "Dead", "Unidentified").
char32_t character_of(std::string_view key) {
  const std::u32string characters = decode_utf8(key);
  return characters.size() == 1 && characters[0] >= U' ' ? characters[0] : 0;
}

// "KeyA".."KeyZ" and "Digit0".."Digit9": the place by what a US keyboard has there.
char place_of(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return code[5];
  }
  return '\0';
}

}  // namespace

KeyPress key_press_of(const BrowserKeyEvent& event) {
  KeyPress press;
  press.named = named_key_of(event.key);
  press.character = press.named ? 0 : character_of(event.key);
  press.place = place_of(event.code);
  // With Right Alt held, `key` already holds what AltGr types there, not the key's plain
  // character, which tells the two apart: the place's own letter or digit stands in for it.
  if (event.right_alt && press.place != 0 && press.character != 0) {
    press.character = static_cast<char32_t>(press.place);
  }
  press.modifiers.shift = event.shift;
  press.modifiers.control = event.control;
  press.modifiers.left_alt = event.left_alt;
  press.modifiers.right_alt = event.right_alt;
  press.modifiers.alt_graph = event.alt_graph;
  return press;
}

std::vector<std::string> key_texts_of(KeyTranslator& translator, const BrowserKeyEvent& event) {
  const KeyPress press = key_press_of(event);
  std::vector<std::string> texts = translator.key_down(press);
  if (press.character != 0) {
    for (std::string& text : translator.text_typed(event.key)) {
      texts.push_back(std::move(text));
    }
  }
  return texts;
}

}  // namespace vesk
