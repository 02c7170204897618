#pragma once
// From the browser's keyboard events to the key texts the programs read, by the desktop's rules
// (display/key_mapping.h): each event names the key by its meaning (`key`, such as "a",
// "Enter", "ArrowUp") and by its place (`code`, such as "KeyA", "Digit1", "Numpad8").

#include <string>
#include <vector>

#include "display/key_mapping.h"

namespace vesk {

struct BrowserKeyEvent {
  std::string key;   // KeyboardEvent.key
  std::string code;  // KeyboardEvent.code
  bool shift = false;
  bool control = false;
  bool left_alt = false;  // which Alt is down, as the page tracks it
  bool right_alt = false;
  bool alt_graph = false;  // getModifierState("AltGraph")
};

// The key press as the translator takes it: named keys by `key` (the keypad's cursor block
// with Num Lock off already reads as arrows there), the character the key types, the place
// by `code`.
KeyPress key_press_of(const BrowserKeyEvent& event);

// The key texts one key going down gives: its press, then the text it types (a `key` of one
// character), both through `translator`.
std::vector<std::string> key_texts_of(KeyTranslator& translator, const BrowserKeyEvent& event);

}  // namespace vesk
