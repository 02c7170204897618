#include "game/number_value.h"

#include <cstdlib>
#include <string>

namespace vesk {
namespace {

bool is_digit(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

}  // namespace

double leading_number(std::string_view text) {
  std::size_t position = text.find_first_not_of(' ');
  if (position == std::string_view::npos) {
    return 0;
  }
  bool negative = false;
  if (text[position] == '+' || text[position] == '-') {
    negative = text[position] == '-';
    ++position;
  }
  const std::size_t start = position;
  std::size_t digits = 0;
  while (is_digit(text, position)) {
    ++position;
    ++digits;
  }
  if (position < text.size() && text[position] == '.') {
    ++position;
    while (is_digit(text, position)) {
      ++position;
      ++digits;
    }
  }
  if (digits == 0) {
    return 0;
  }
  // Digits and one point only, in the "C" locale the programs keep: strtod rounds them
  // correctly, gives infinity past the range of a double and 0 (or a subnormal) below it.
  // (Not every standard library converts floating-point numbers with std::from_chars.)
  const std::string digits_text(text.substr(start, position - start));
  const double value = std::strtod(digits_text.c_str(), nullptr);
  return negative ? -value : value;
}

}  // namespace vesk
