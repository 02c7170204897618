#include "display/presented_image.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

constexpr Rgb kRed{170, 0, 0};
constexpr Rgb kBlue{0, 0, 170};

// A 320 × 200 image in two colours: red left of column 160 (or above row 100), blue beyond.
RgbImage halves(bool by_row = false) {
  RgbImage image;
  image.width = 320;
  image.height = 200;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      image.pixels.push_back((by_row ? y < 100 : x < 160) ? kRed : kBlue);
    }
  }
  return image;
}

TEST(PresentedImage, FillsThe43TargetAndKeepsColoursAwayFromEdges) {
  const RgbImage image = presented_image(halves(), 1280, 960);
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 960);
  // Across, the factor 4 fills the width exactly: the seam at output x 640 stays sharp.
  EXPECT_EQ(image.at(0, 0), kRed);
  EXPECT_EQ(image.at(639, 480), kRed);
  EXPECT_EQ(image.at(640, 480), kBlue);
  EXPECT_EQ(image.at(1279, 959), kBlue);
}

TEST(PresentedImage, BlendsOnlyTheRowAtASeamDown43) {
  // Down, 800 enlarged rows stretch to 960: source row 100 begins at output row 480.
  const RgbImage image = presented_image(halves(true), 1280, 960);
  EXPECT_EQ(image.at(10, 478), kRed);
  EXPECT_EQ(image.at(10, 481), kBlue);
  const Rgb seam = image.at(10, 479);
  EXPECT_NE(seam, kRed);
  EXPECT_NE(seam, kBlue);
}

TEST(PresentedImage, CentresTheTargetOnBlackInAWideOutput) {
  const RgbImage image = presented_image(halves(), 1920, 1080);
  EXPECT_EQ(image.at(239, 500), (Rgb{0, 0, 0}));
  EXPECT_EQ(image.at(240, 500), kRed);
  EXPECT_EQ(image.at(1679, 500), kBlue);
  EXPECT_EQ(image.at(1680, 500), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace vesk
