/*
 * Keeps waiting keys in order, refusing new ones when full, and builds key texts.
 */
#include "display/key_buffer.h"

namespace vesk {

bool KeyBuffer::push(std::string key_text) {
  if (keys_.size() >= kTypeAheadKeys) {
    return false;
  }
  keys_.push_back(std::move(key_text));
  return true;
}

std::string KeyBuffer::pop() {
  if (keys_.empty()) {
    return {};
  }
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::string to_upper(std::string_view text) {
  std::string upper(text);
  for (char& character : upper) {
    if (character >= 'a' && character <= 'z') {
      character = static_cast<char>(character - 'a' + 'A');
    }
  }
  return upper;
}

std::string extended_key(int scan_code) {
  // The braces build a string of two characters; read as a C string, the leading 0 would end it at
  // once.
  return std::string{'\0', static_cast<char>(scan_code)};
}

}  // namespace vesk
