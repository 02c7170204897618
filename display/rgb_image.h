#pragma once
// Screens as pictures in memory: what screenshots, snapshots and the presenters start from.

#include <cstdint>
#include <vector>

#include "display/palette.h"
#include "display/screen.h"

namespace vesk {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  bool operator==(const RgbImage&) const = default;
};

// The graphics screen at its native 320 × 200, through the palette.
RgbImage graphics_image(const Screen& screen);

}  // namespace vesk
