#include "display/presentation_geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace vesk {
namespace {

struct GeometryCase {
  int output_width;
  int output_height;
  int source_width;
  int source_height;
  PixelRect target;
  int factor;
};

void PrintTo(const GeometryCase& example, std::ostream* out) {
  *out << example.source_width << "x" << example.source_height << " in " << example.output_width
       << "x" << example.output_height;
}

class PresentationGeometryLayout : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PresentationGeometryLayout, FitsTheLargestCentredFourByThreeRectangle) {
  // Given an output size and a source
  const GeometryCase& example = GetParam();

  // When the picture is laid out
  const Presentation presentation = presentation_for(example.output_width, example.output_height,
                                                     example.source_width, example.source_height);

  // Then it takes the expected 4:3 rectangle and whole-number enlargement
  EXPECT_EQ(presentation.target, example.target);
  EXPECT_EQ(presentation.factor, example.factor);
  EXPECT_EQ(presentation.scaled_width, example.source_width * example.factor);
  EXPECT_EQ(presentation.scaled_height, example.source_height * example.factor);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, PresentationGeometryLayout,
    ::testing::Values(GeometryCase{1280, 960, 320, 200, {0, 0, 1280, 960}, 4},
                      GeometryCase{1920, 1080, 320, 200, {240, 0, 1440, 1080}, 4},
                      GeometryCase{800, 600, 320, 200, {0, 0, 800, 600}, 2},
                      GeometryCase{2560, 1440, 320, 200, {320, 0, 1920, 1440}, 6},
                      GeometryCase{1000, 600, 320, 200, {100, 0, 800, 600}, 2},
                      GeometryCase{800, 1000, 320, 200, {0, 200, 800, 600}, 2},
                      GeometryCase{320, 240, 320, 200, {0, 0, 320, 240}, 1},
                      GeometryCase{1280, 960, 640, 400, {0, 0, 1280, 960}, 2},
                      GeometryCase{320, 240, 640, 400, {0, 0, 320, 240}, 1},
                      GeometryCase{0, 0, 320, 200, {0, 0, 0, 0}, 1}),
    [](const ::testing::TestParamInfo<GeometryCase>& param_info) {
      const GeometryCase& example = param_info.param;
      std::string name = "Output" + std::to_string(example.output_width) + "x" +
                         std::to_string(example.output_height);
      // Only a source other than the graphics screen's 320 x 200 is named.
      if (example.source_width != 320 || example.source_height != 200) {
        name += "Source" + std::to_string(example.source_width) + "x" +
                std::to_string(example.source_height);
      }
      return name;
    });

TEST(PresentationGeometry, KeepsFourByThreeForEveryWindowSize) {
  // Given every window size in a broad range
  for (int width = 320; width <= 2000; width += 7) {
    for (int height = 240; height <= 1600; height += 11) {
      // When laid out
      const Presentation presentation = presentation_for(width, height, 320, 200);
      const PixelRect& target = presentation.target;

      // Then the picture fits, is centred, is 4:3 to the pixel and fills one side
      ASSERT_LE(target.x + target.width, width);
      ASSERT_LE(target.y + target.height, height);
      ASSERT_LE(std::abs(target.x * 2 + target.width - width), 1);
      ASSERT_LE(std::abs(target.y * 2 + target.height - height), 1);
      ASSERT_LE(std::abs(target.width * 3 - target.height * 4), 4);
      ASSERT_TRUE(target.width == width || target.height == height);
      // And the enlarged source fits inside the target with no bigger whole factor that would
      ASSERT_LE(presentation.scaled_width, target.width);
      ASSERT_LE(presentation.scaled_height, target.height);
      ASSERT_TRUE(320 * (presentation.factor + 1) > target.width ||
                  200 * (presentation.factor + 1) > target.height);
    }
  }
}

TEST(PresentationGeometry, EnlargementStaysWithinTheLargestTexture) {
  // Given a huge output and a renderer that holds textures of at most 2048 pixels a side
  // When laid out
  const Presentation presentation = presentation_for(7680, 5760, 320, 200, 2048);

  // Then the factor is cut to what fits (2048 / 320 = 6)
  EXPECT_EQ(presentation.factor, 6);
  EXPECT_EQ(presentation.target, (PixelRect{0, 0, 7680, 5760}));
}

struct WindowSizeCase {
  int available_width;
  int available_height;
  WindowSize expected;
};

void PrintTo(const WindowSizeCase& example, std::ostream* out) {
  *out << example.available_width << "x" << example.available_height << " available";
}

class DefaultWindowSize : public ::testing::TestWithParam<WindowSizeCase> {};

TEST_P(DefaultWindowSize, IsTheUsualSizeOrTheLargestFourByThreeThatFits) {
  const WindowSizeCase& example = GetParam();
  EXPECT_EQ(default_window_size(example.available_width, example.available_height),
            example.expected);
}

INSTANTIATE_TEST_SUITE_P(Desktops, DefaultWindowSize,
                         ::testing::Values(WindowSizeCase{1920, 1032, {1280, 960}},
                                           WindowSizeCase{1280, 960, {1280, 960}},
                                           WindowSizeCase{1366, 720, {960, 720}},
                                           WindowSizeCase{1024, 720, {960, 720}},
                                           WindowSizeCase{1000, 2000, {1000, 750}},
                                           WindowSizeCase{200, 100, {320, 240}}),
                         [](const ::testing::TestParamInfo<WindowSizeCase>& param_info) {
                           return "Available" + std::to_string(param_info.param.available_width) +
                                  "x" + std::to_string(param_info.param.available_height);
                         });

}  // namespace
}  // namespace vesk
