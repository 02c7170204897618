/*
 * Turns the screen's colour indices into palette colours in the same row order, using their low
 * four bits.
 */
#include "display/rgb_image.h"

namespace vesk {

RgbImage graphics_image(const Screen& screen) {
  RgbImage image{kScreenWidth, kScreenHeight, {}};
  image.pixels.reserve(screen.pixels().size());
  for (std::uint8_t index : screen.pixels()) {
    image.pixels.push_back(kPalette[index & 15]);
  }
  return image;
}

}  // namespace vesk
