#pragma once
// A screen's picture as the window shows it (4:3, sharp bilinear), computed on the processor:
// for pictures of the game made without a window.

#include "display/rgb_image.h"

namespace vesk {

// `native` (320 × 200 or 640 × 400) presented in a `width` × `height` output.
RgbImage presented_image(const RgbImage& native, int width, int height);

}  // namespace vesk
