#pragma once
// From what the keyboard reports to the key texts the programs read: printable characters
// from typed text as code page 437 bytes, and the named keys as control characters or as
// character 0 plus the PC scan code. With Ctrl or Alt held, keys give what the PC keyboard
// gave (control characters, Alt scan codes), never the plain letter.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

enum class NamedKey {
  escape,
  enter,
  backspace,
  tab,
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  delete_key,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
};

std::string key_text(NamedKey key);

// One key text per typed character that code page 437 has; other characters are dropped.
std::vector<std::string> key_texts_for_typed_text(std::string_view utf8);

// The modifier keys held with a key. Right Alt is kept apart from Left Alt: on many layouts
// it is AltGr, which types characters of its own.
struct KeyModifiers {
  bool shift = false;
  bool control = false;
  bool left_alt = false;
  bool right_alt = false;
  // A level-three or mode switch the keyboard reports as such: certainly AltGr.
  bool alt_graph = false;
};

// One key going down, before any text it types.
struct KeyPress {
  // Set for Esc, Enter, Backspace, Tab, the cursor keys and F1..F10.
  std::optional<NamedKey> named;
  // The character the layout puts on the key, unshifted, or 0.
  char32_t character = 0;
  // Where the key sits, named by what a US keyboard has there: 'a'..'z', '0'..'9', or 0. The
  // PC's Alt scan codes go by place, as its scan codes did.
  char place = 0;
  KeyModifiers modifiers;
};

// The key texts of Alt with the letter or digit key at `place` ('a'..'z', '0'..'9'): character
// 0 and the Alt scan code (Alt+Q 16 ... Alt+M 50, Alt+1 120 ... Alt+0 129); nothing elsewhere.
std::optional<std::string> alt_key_text(char place);
// The key text of Ctrl with a letter: control characters 1..26; nothing for other characters.
std::optional<std::string> control_key_text(char32_t letter);
// A named key with modifiers: Shift+Tab 0 + 15; Shift+, Ctrl+, Alt+F1..F10 0 + 84..93,
// 94..103, 104..113; every other combination gives the plain key's text.
std::string named_key_text(NamedKey key, const KeyModifiers& modifiers);

// Turns key presses and the text they type, in the order the keyboard reports them (each press
// before its text), into key texts. A key of the number row without Shift gives its digit
// whatever the layout puts on it.
class KeyTranslator {
 public:
  // The key texts a key going down gives at once.
  std::vector<std::string> key_down(const KeyPress& press);
  // The key texts of typed text, which belongs to the last key press.
  std::vector<std::string> text_typed(std::string_view utf8);

 private:
  enum class TypedText {
    keep,            // the press types its text as usual
    drop,            // the press gave its own key text; what it types is for nobody
    alt_if_plain,    // Right Alt: Alt when the press types the key's own character, else AltGr
    digit_of_place,  // the number row: its digit when the press types no digit
  };
  TypedText typed_ = TypedText::keep;
  char32_t plain_character_ = 0;
  char place_ = 0;
  std::string alt_text_;
};

}  // namespace vesk
