#pragma once
// Reading pixels back in tests: the box that one colour covers inside an area.

#include <algorithm>
#include <optional>
#include <ostream>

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

inline Screen graphics_screen() {
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  return screen;
}

}  // namespace vesk::testing
