#pragma once
// The number a text begins with, by the one rule that the data file's entries and the shot
// messages of the two-player game share.

#include <string_view>

namespace vesk {

// Leading blanks, an optional sign, digits with an optional fraction; a text that does not
// begin so is 0. Digits of any length convert: past the range of a double the value is
// infinite (with the sign), below it 0.
double leading_number(std::string_view text);

}  // namespace vesk
