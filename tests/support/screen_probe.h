#pragma once
// Reading the screen back in tests: the box that one colour covers inside an area, how many
// pixels have a colour, and the characters of the text screen.

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "display/screen.h"

namespace vesk::testing {

// Inclusive pixel rectangle.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const PixelBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PixelBox& box) {
  return out << "x " << box.left << ".." << box.right << ", y " << box.top << ".." << box.bottom;
}

inline constexpr PixelBox kWholeScreen{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// The smallest box holding every pixel of the colour inside the area; none if there is none.
inline std::optional<PixelBox> colour_box(const Screen& screen, int colour,
                                          PixelBox area = kWholeScreen) {
  std::optional<PixelBox> box;
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) {
      if (screen.pixel(x, y) != colour) {
        continue;
      }
      if (!box) {
        box = PixelBox{x, y, x, y};
        continue;
      }
      box->left = std::min(box->left, x);
      box->top = std::min(box->top, y);
      box->right = std::max(box->right, x);
      box->bottom = std::max(box->bottom, y);
    }
  }
  return box;
}

inline int count_colour(const Screen& screen, int colour, PixelBox area = kWholeScreen) {
  int count = 0;
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) {
      count += screen.pixel(x, y) == colour ? 1 : 0;
    }
  }
  return count;
}

// The `length` characters of the text screen from (row, column), both 1-based.
inline std::string text_at(const Screen& screen, int row, int column, int length) {
  std::string text;
  for (int offset = 0; offset < length; ++offset) {
    text += static_cast<char>(screen.cell(row, column + offset).character);
  }
  return text;
}

// A row of the text screen (1-based), without its trailing blanks.
inline std::string text_row(const Screen& screen, int row) {
  const std::string text = text_at(screen, row, 1, kTextColumns);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Whether a row of the text screen holds only blanks from `from_column` on.
inline bool row_is_blank(const Screen& screen, int row, int from_column = 1) {
  for (int column = from_column; column <= kTextColumns; ++column) {
    if (screen.cell(row, column).character != ' ') {
      return false;
    }
  }
  return true;
}

inline bool text_screen_blank(const Screen& screen) {
  return std::all_of(screen.cells().begin(), screen.cells().end(),
                     [](const TextCell& cell) { return cell.character == ' '; });
}

inline Screen graphics_screen() {
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  return screen;
}

}  // namespace vesk::testing
