#include "display/window_placement.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(WindowPlacement, SurvivesTheHandOver) {
  // Given windows in various places and states
  for (const WindowPlacement& placement :
       {WindowPlacement{100, 50, 1280, 960, false}, WindowPlacement{-1200, 0, 800, 600, true},
        WindowPlacement{0, 0, 320, 240, false}}) {
    // When written for the next program and read back
    const auto text = format_window_placement(placement);
    // Then nothing is lost
    EXPECT_EQ(parse_window_placement(text), placement) << text;
  }
  EXPECT_EQ(format_window_placement({100, 50, 1280, 960, true}), "100,50,1280,960,1");
}

TEST(WindowPlacement, RefusesWhatIsMalformedOrOutOfRange) {
  for (const char* text :
       {"", "1,2,3", "100,50,1280,960", "100,50,1280,960,0,7", "100,50,1280,960,2",
        "a,50,1280,960,0", "100,50,1280x960,0", "100, 50,1280,960,0", "100,50,100,100,0",
        "100,50,99999,960,0", "99999999,50,1280,960,0", "100,50,1280,960,", ",,,,"}) {
    EXPECT_FALSE(parse_window_placement(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace vesk
