// The number a text begins with, and the square a shot message names. Input: the text.
//
// Always: the value is the number spelt by the text's leading blanks, sign, digits and
// fraction, correctly rounded (as the C library reads that same spelling), 0 when the text
// does not begin so, infinite only past the range of a double; never NaN. The square is that
// value rounded to the nearest whole number, halves to the even one. Every shot text for the
// squares 0..99 names its square, as sent and as the item read leaves it.

#include "game/number_value.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "link/link_messages.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool is_digit(char value) {
  return value >= '0' && value <= '9';
}

// The spelling of the number the text begins with: sign, digits, point and digits; "" when
// there is none.
std::string number_spelling(std::string_view text) {
  std::size_t position = text.find_first_not_of(' ');
  if (position == std::string_view::npos) {
    return {};
  }
  const std::size_t start = position;
  if (text[position] == '+' || text[position] == '-') {
    ++position;
  }
  std::size_t digits = 0;
  for (; position < text.size() && is_digit(text[position]); ++position) {
    ++digits;
  }
  if (position < text.size() && text[position] == '.') {
    for (++position; position < text.size() && is_digit(text[position]); ++position) {
      ++digits;
    }
  }
  return digits == 0 ? std::string() : std::string(text.substr(start, position - start));
}

// The shot texts of every square read back: once per run, since they never change.
void check_shot_texts() {
  for (int square = 0; square < 100; ++square) {
    const std::string text = vesk::shot_text(square);
    VESK_FUZZ_CHECK(text == " " + std::to_string(square) + " ");
    VESK_FUZZ_CHECK(vesk::shot_square_value(text) == square);
    // The item read drops the leading blank and keeps the trailing one.
    VESK_FUZZ_CHECK(vesk::shot_square_value(text.substr(1)) == square);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool shot_texts_checked = (check_shot_texts(), true);
  (void)shot_texts_checked;

  const std::string_view text = vesk::fuzzing::input_text(data, size);
  const double value = vesk::leading_number(text);
  VESK_FUZZ_CHECK(!std::isnan(value));

  const std::string spelling = number_spelling(text);
  if (spelling.empty()) {
    VESK_FUZZ_CHECK(value == 0);
  } else {
    // The C library reads the same spelling, past the range as HUGE_VAL and below it as 0 or
    // the nearest tiny number, both with ERANGE.
    errno = 0;
    const double expected = std::strtod(spelling.c_str(), nullptr);
    const bool out_of_range = errno == ERANGE;
    if (std::isinf(expected)) {
      VESK_FUZZ_CHECK(value == expected);
    } else if (out_of_range && std::fabs(expected) < std::numeric_limits<double>::min()) {
      VESK_FUZZ_CHECK(value == expected || value == 0);
    } else {
      VESK_FUZZ_CHECK(value == expected);
    }
    VESK_FUZZ_CHECK(std::signbit(value) == (spelling.front() == '-') || value == 0);
  }

  const double square = vesk::shot_square_value(text);
  VESK_FUZZ_CHECK(!std::isnan(square));
  VESK_FUZZ_CHECK(std::isinf(square) == std::isinf(value));
  if (std::isfinite(value)) {
    VESK_FUZZ_CHECK(square == std::floor(square));
    const double distance = std::fabs(square - value);
    VESK_FUZZ_CHECK(distance <= 0.5);
    if (distance == 0.5) {
      VESK_FUZZ_CHECK(std::fmod(square, 2.0) == 0);
    }
  }
  // The range check the game makes leaves only squares an int holds exactly.
  if (square >= 0 && square < 110) {
    VESK_FUZZ_CHECK(static_cast<double>(static_cast<int>(square)) == square);
  }
  return 0;
}
