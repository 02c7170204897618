/*
 * Checks the drawn icon pixel by pixel: its size, colours and frame at each size in kAppIconSizes,
 * the exact place of the hit at 64 pixels, the enlargement to 128 and 256, and the refusal of
 * other sizes. The 64-pixel drawing is the reference for the larger ones.
 */
#include "tools/app_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "display/palette.h"

namespace vesk {
namespace {

// Compares exactly, so a blended shade between two palette colours fails.
bool in_palette(const Rgb& colour) {
  return std::find(kPalette.begin(), kPalette.end(), colour) != kPalette.end();
}

class AppIconSize : public ::testing::TestWithParam<int> {};

TEST_P(AppIconSize, IsASquareOfPaletteColoursInTheCaseFrameWithAHitAndAShip) {
  const int size = GetParam();
  const RgbImage icon = draw_app_icon(size);
  // These stop the test on a wrong size, before the loops below index pixels by it.
  ASSERT_EQ(icon.width, size);
  ASSERT_EQ(icon.height, size);
  ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size * size));
  EXPECT_TRUE(std::all_of(icon.pixels.begin(), icon.pixels.end(), in_palette));
  // The frame: every edge pixel is the case's blue.
  for (int along = 0; along < size; ++along) {
    for (const auto& [x, y] : {std::pair{along, 0}, std::pair{along, size - 1}, std::pair{0, along},
                               std::pair{size - 1, along}}) {
      ASSERT_EQ(icon.at(x, y), kPalette[kBlue]) << x << "," << y;
    }
  }
  const auto count = [&](int colour) {
    return std::count(icon.pixels.begin(), icon.pixels.end(), kPalette[colour]);
  };
  // Lower bounds that scale with the icon: at 64 pixels, more than 1024 black and more than 128
  // light cyan.
  EXPECT_GT(count(kBlack), size * size / 4) << "the board's water";
  EXPECT_GT(count(kLightCyan), 2 * size) << "the board's lines";
  EXPECT_GT(count(kLightRed), 0) << "the hit";
  EXPECT_GT(count(kCyan), 0) << "the ship's hull";
}

INSTANTIATE_TEST_SUITE_P(HicolorSizes, AppIconSize, ::testing::ValuesIn(kAppIconSizes),
                         [](const ::testing::TestParamInfo<int>& size) {
                           // Gives test names such as "Pixels64", since a name may not be a bare
                           // number's worth of punctuation or spaces.
                           return "Pixels" + std::to_string(size.param);
                         });

TEST(AppIcon, TheHitLiesInTheSecondSquareOfTheSecondRow) {
  // 64 pixels: a 4-pixel frame round a 56-pixel board of four 14-pixel squares.
  const RgbImage icon = draw_app_icon(64);
  // The second square starts at 4 + 14 = 18, where its line runs, and its middle is 18 + 7 = 25,
  // both across and down.
  EXPECT_EQ(icon.at(25, 25), kPalette[kLightRed]);
  EXPECT_EQ(icon.at(18, 25), kPalette[kLightCyan]) << "the line left of the square";
  EXPECT_EQ(icon.at(25, 18), kPalette[kLightCyan]) << "the line above it";
  EXPECT_EQ(icon.at(5, 5), kPalette[kBlack]);
}

TEST(AppIcon, LargeSizesAreTheSixtyFourPixelDrawingInWholePixels) {
  const RgbImage drawn = draw_app_icon(64);
  for (int size : {128, 256}) {
    const RgbImage large = draw_app_icon(size);
    const int scale = size / 64;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Integer division maps each block of scale by scale pixels to one drawn pixel: at 128,
        // (51, 50) must equal (25, 25).
        ASSERT_EQ(large.at(x, y), drawn.at(x / scale, y / scale)) << size << ": " << x << "," << y;
      }
    }
  }
}

TEST(AppIcon, SizesThatAreNoWholeMultipleAreRefused) {
  // 0 is a multiple of 64 and must still be refused; 96 is one and a half times 64.
  for (int size : {0, -16, 96, 100}) {
    EXPECT_THROW(draw_app_icon(size), std::invalid_argument) << size;
  }
}

}  // namespace
}  // namespace vesk
