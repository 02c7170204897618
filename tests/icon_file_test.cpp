#include "tools/icon_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/palette.h"
#include "tools/app_icon.h"

namespace vesk {
namespace {

std::uint32_t read16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes.at(at)) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + 1))) << 8;
}
std::uint32_t read32(const std::string& bytes, std::size_t at) {
  return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

// The pictures an icon file holds, read back by the format's own rules.
std::vector<RgbImage> images_in(const std::string& bytes) {
  EXPECT_EQ(read16(bytes, 0), 0u);
  EXPECT_EQ(read16(bytes, 2), 1u) << "an icon";
  std::vector<RgbImage> images;
  for (std::uint32_t entry = 0; entry < read16(bytes, 4); ++entry) {
    const std::size_t at = 6 + 16 * entry;
    RgbImage image;
    image.width = static_cast<unsigned char>(bytes.at(at));
    image.height = static_cast<unsigned char>(bytes.at(at + 1));
    const std::uint32_t size = read32(bytes, at + 8);
    const std::uint32_t offset = read32(bytes, at + 12);
    EXPECT_LE(offset + size, bytes.size());
    EXPECT_EQ(read32(bytes, offset), 40u) << "a bitmap header";
    EXPECT_EQ(read32(bytes, offset + 4), static_cast<std::uint32_t>(image.width));
    EXPECT_EQ(read32(bytes, offset + 8), static_cast<std::uint32_t>(image.height * 2));
    EXPECT_EQ(read16(bytes, offset + 14), 32u) << "bits a pixel";
    image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        // Bottom row first, blue, green, red, alpha.
        const std::size_t pixel = offset + 40 + 4 * ((image.height - 1 - y) * image.width + x);
        EXPECT_EQ(static_cast<unsigned char>(bytes.at(pixel + 3)), 0xFF) << "opaque";
        image.pixels[static_cast<std::size_t>(y * image.width + x)] =
            Rgb{static_cast<std::uint8_t>(bytes.at(pixel + 2)),
                static_cast<std::uint8_t>(bytes.at(pixel + 1)),
                static_cast<std::uint8_t>(bytes.at(pixel))};
      }
    }
    images.push_back(image);
  }
  return images;
}

TEST(IconFile, HoldsEachPictureAtItsSizeRowByRowAsDrawn) {
  // Given two small pictures, one not a square, whose every pixel differs
  RgbImage wide{3, 2, {}};
  for (int index = 0; index < 6; ++index) {
    wide.pixels.push_back(kPalette[static_cast<std::size_t>(index + 1)]);
  }
  const RgbImage dot{1, 1, {kPalette[kLightRed]}};
  // When they are written as one icon file, then read back by the format's rules
  const std::vector<RgbImage> read = images_in(icon_file({wide, dot}));
  // Then both come back as they were, in their order
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], wide);
  EXPECT_EQ(read[1], dot);
}

TEST(IconFile, ThePagesFaviconIsTheAppIconAsDrawnNow) {
  // The page's build cannot draw it, so the sources keep it: it must be today's drawing
  // (build/default/tools/draw_app_icon --favicon web/favicon.ico writes it anew).
  std::ifstream file(std::string(VESK_SOURCE_DIR) + "/web/favicon.ico", std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<RgbImage> drawn;
  drawn.reserve(kFaviconSizes.size());
  for (int size : kFaviconSizes) {
    drawn.push_back(draw_app_icon(size));
  }
  EXPECT_EQ(images_in(kept), drawn);
  EXPECT_EQ(kept, icon_file(drawn)) << "the same pictures, but not the bytes icon_file writes";
}

}  // namespace
}  // namespace vesk
