#pragma once
// From what the keyboard reports to the key texts the programs read: printable characters
// from typed text as code page 437 bytes, and the named keys as control characters or as
// character 0 plus the PC scan code.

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

}  // namespace vesk
