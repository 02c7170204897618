#pragma once
// PNG files of screens: screenshots, test snapshots and golden images.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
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

// Returns false when the file cannot be written.
bool write_png(const std::filesystem::path& path, const RgbImage& image);
// Writes to a file already open for writing (and leaves it open); false on failure.
bool write_png(std::FILE* file, const RgbImage& image);
std::optional<RgbImage> read_png(const std::filesystem::path& path);

}  // namespace vesk
