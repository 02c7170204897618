#pragma once
// The keyboard's type-ahead buffer: 15 key texts, oldest first; keys beyond that are dropped.

#include <deque>
#include <string>

namespace vesk {

inline constexpr std::size_t kTypeAheadKeys = 15;

class KeyBuffer {
 public:
  // Returns false when the buffer was full and the key was dropped.
  bool push(std::string key_text);
  // The oldest key, or "" when none is waiting.
  std::string pop();
  bool empty() const { return keys_.empty(); }
  void clear() { keys_.clear(); }

 private:
  std::deque<std::string> keys_;
};

// a-z become A-Z; every other character, including the 0 of an extended key, stays.
std::string to_upper(std::string_view text);

// Key texts of keys that are not characters: character 0 and the PC scan code.
std::string extended_key(int scan_code);

}  // namespace vesk
