#pragma once
// The game's name in the title frame: eight serif capitals, each one stroke string drawn from
// its top-left corner, the first half in red and the second in blue.

#include <span>
#include <string_view>

#include "display/screen.h"

namespace vesk {

inline constexpr int kTitleLetterTop = 65;
inline constexpr int kTitleLetterBottom = 89;
inline constexpr int kTitleLetterWidth = 18;
inline constexpr int kTitleLetterHeight = 25;

struct TitleLetter {
  char character;
  int left;  // the pen starts at (left, kTitleLetterTop)
  int colour;
  std::string_view strokes;
};

std::span<const TitleLetter> title_letters();
void draw_title_lettering(Screen& screen);

}  // namespace vesk
