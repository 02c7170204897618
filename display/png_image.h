#pragma once
// PNG files of screens (libpng): screenshots, test snapshots and golden images.

#include <cstdio>
#include <filesystem>
#include <optional>

#include "display/rgb_image.h"

namespace vesk {

// Returns false when the file cannot be written.
bool write_png(const std::filesystem::path& path, const RgbImage& image);
// Writes to a file already open for writing (and leaves it open); false on failure.
bool write_png(std::FILE* file, const RgbImage& image);
std::optional<RgbImage> read_png(const std::filesystem::path& path);

}  // namespace vesk
