#pragma once
// Pictures as a Windows icon file (.ico), the favicon format every browser reads: one
// uncompressed 32-bit image per size, opaque, bottom row first, with the empty mask the format
// still asks for. Byte for byte the same for the same pictures.

#include <string>
#include <vector>

#include "display/rgb_image.h"

namespace vesk {

// The icon file holding `images` (each at most 256 pixels a side), in their order.
std::string icon_file(const std::vector<RgbImage>& images);

}  // namespace vesk
