#pragma once
// PNG files of screens: screenshots, test snapshots and golden images.

#include <filesystem>
#include <optional>

#include "display/rgb_image.h"

namespace vesk {

// Returns false when the file cannot be written.
bool write_png(const std::filesystem::path& path, const RgbImage& image);
std::optional<RgbImage> read_png(const std::filesystem::path& path);

}  // namespace vesk
