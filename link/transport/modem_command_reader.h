#pragma once
// Reads the commands after "AT" one part at a time, with blanks skipped between every part,
// as the built-in modem takes them ("AT S0 = 1", "AT DT host").

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vesk {

class ModemCommandReader {
 public:
  // Numbers larger than this are read as this plus one, which no register takes.
  static constexpr int kNumberLimit = 255;

  explicit ModemCommandReader(std::string_view text) : text_(text) {}

  bool at_end() {
    skip_blanks();
    return position_ >= text_.size();
  }
  // The next character, in upper case; 0 at the end.
  char next() {
    skip_blanks();
    return position_ < text_.size() ? upper(text_[position_++]) : '\0';
  }
  char peek() {
    skip_blanks();
    return position_ < text_.size() ? upper(text_[position_]) : '\0';
  }
  // A number of several digits, or nothing when none follows; large ones are capped.
  std::optional<int> number() {
    skip_blanks();
    if (position_ >= text_.size() || !is_digit(text_[position_])) {
      return std::nullopt;
    }
    int value = 0;
    while (position_ < text_.size() && is_digit(text_[position_])) {
      value = std::min(value * 10 + (text_[position_++] - '0'), kNumberLimit + 1);
    }
    return value;
  }
  // A command's single digit; 0 when none follows.
  int digit() {
    skip_blanks();
    if (position_ < text_.size() && is_digit(text_[position_])) {
      return text_[position_++] - '0';
    }
    return 0;
  }
  // Everything not read yet, blanks included (a dial string).
  std::string_view rest() const { return text_.substr(std::min(position_, text_.size())); }

  static char upper(char value) {
    return value >= 'a' && value <= 'z' ? static_cast<char>(value - 'a' + 'A') : value;
  }

 private:
  static bool is_blank(char value) { return value == ' ' || value == '\t'; }
  static bool is_digit(char value) { return value >= '0' && value <= '9'; }
  void skip_blanks() {
    while (position_ < text_.size() && is_blank(text_[position_])) {
      ++position_;
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace vesk
