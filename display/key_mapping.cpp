#include "display/key_mapping.h"

#include "display/code_page_437.h"
#include "display/key_buffer.h"
#include "display/utf8_text.h"

namespace vesk {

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

}  // namespace vesk
