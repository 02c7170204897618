#pragma once
// The desktop icon: a corner of the target board in the game case's blue, a ship and a hit,
// drawn with the screen's own lines, fills and ship pictures in the 16-colour palette.

#include <array>

#include "display/rgb_image.h"

namespace vesk {

// The sizes of the hicolor icon theme that the icon is installed in.
inline constexpr std::array<int, 6> kAppIconSizes = {16, 32, 48, 64, 128, 256};

// The sizes the page's favicon holds (web/favicon.ico).
inline constexpr std::array<int, 3> kFaviconSizes = {16, 32, 48};

// The icon at `size` × `size` pixels. Sizes up to 64 are drawn for their own grid; larger
// ones are the 64-pixel drawing enlarged by whole pixels, like the game's own chunky screen.
RgbImage draw_app_icon(int size);

}  // namespace vesk
