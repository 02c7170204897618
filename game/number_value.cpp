#include "game/number_value.h"

#include <charconv>
#include <limits>
#include <system_error>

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
  bool whole_part_above_zero = false;
  while (is_digit(text, position)) {
    whole_part_above_zero = whole_part_above_zero || text[position] != '0';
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
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data() + start, text.data() + position, value, std::chars_format::fixed);
  if (error == std::errc::result_out_of_range) {
    // Too large when the whole part has a digit above zero; otherwise too small to hold.
    value = whole_part_above_zero ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace vesk
