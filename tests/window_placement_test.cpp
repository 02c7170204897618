/*
 * Checks how a window's place and size travel as text from one program to the next, and when the
 * next one uses them. The first tests write and read the text alone, with good and with broken
 * input. The table of cases then gives such a text and a list of display rectangles to
 * choose_window_opening, and compares both the placement it picks and the reason it gives for
 * falling back to the default window.
 */
#include "display/window_placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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
  // A round trip would still pass if writer and reader changed together, so this pins the order of
  // the fields and the flag written as 1.
  EXPECT_EQ(format_window_placement({100, 50, 1280, 960, true}), "100,50,1280,960,1");
}

TEST(WindowPlacement, RefusesWhatIsMalformedOrOutOfRange) {
  // Among these are a wrong number of fields, a flag other than 0 or 1, a space after a comma, and
  // 100 x 100, which is under the least size of 320 x 240. A width of 99999 fails here, while the
  // 30000 in the cases below is read and fails only against the desktop's size.
  for (const char* text :
       {"", "1,2,3", "100,50,1280,960", "100,50,1280,960,0,7", "100,50,1280,960,2",
        "a,50,1280,960,0", "100,50,1280x960,0", "100, 50,1280,960,0", "100,50,100,100,0",
        "100,50,99999,960,0", "99999999,50,1280,960,0", "100,50,1280,960,", ",,,,"}) {
    EXPECT_FALSE(parse_window_placement(text).has_value()) << text;
  }
}

struct OpeningCase {
  const char* name;
  // nullopt means that nothing was handed over, which gives the default window without a reason;
  // an empty text counts as malformed and gives one.
  std::optional<std::string_view> handed_over;
  std::vector<PixelRect> displays;
  std::optional<WindowPlacement> placement;  // nullopt: the default window
  // Empty when the placement is used and also when none was handed over.
  std::string why_default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OpeningCase.
void PrintTo(const OpeningCase& example, std::ostream* out) {
  *out << example.name;
}

class WindowOpeningChoice : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(WindowOpeningChoice, UsesTheHandedOverPlaceOnlyWhereTheDesktopShowsIt) {
  const OpeningCase& example = GetParam();
  const WindowOpening opening = choose_window_opening(example.handed_over, example.displays);
  // Both sides are compared as text so that a failure reads plainly; the words for nullopt can't
  // equal a formatted placement.
  const auto text = [](const std::optional<WindowPlacement>& placement) {
    return placement ? format_window_placement(*placement) : "the default window";
  };
  EXPECT_EQ(text(opening.placement), text(example.placement));
  EXPECT_EQ(opening.why_default, example.why_default);
}

const std::vector<PixelRect> kOneDisplay{{0, 0, 1280, 1024}};
// Two displays side by side, the right one lower and smaller: 3200 x 1200 together.
const std::vector<PixelRect> kTwoDisplays{{0, 0, 1920, 1080}, {1920, 120, 1280, 1080}};

// The size is held against the rectangle around all displays, the place against each display. A
// window at 100,1100 lies inside the 3200 x 1200 desktop, yet below the first display, which ends
// at 1080, and left of the second, which starts at 1920. At 1250 only 30 columns show, too few; at
// 1216,976 a corner of 64 x 48 shows and is enough. In the last malformed case the escape
// character becomes "?", and the echo stops after 64 characters: 13 up to the last comma, then 51
// zeros.
INSTANTIATE_TEST_SUITE_P(
    WindowPlacement, WindowOpeningChoice,
    ::testing::Values(
        OpeningCase{"NoneHandedOver", std::nullopt, kOneDisplay, std::nullopt, ""},
        OpeningCase{"FitsTheDisplay", "100,50,1280,960,0", kOneDisplay,
                    WindowPlacement{100, 50, 1280, 960, false}, ""},
        OpeningCase{"AsLargeAsTheDesktop", "0,0,1280,1024,1", kOneDisplay,
                    WindowPlacement{0, 0, 1280, 1024, true}, ""},
        OpeningCase{"HalfOffTheDisplay", "-600,500,1280,960,0", kOneDisplay,
                    WindowPlacement{-600, 500, 1280, 960, false}, ""},
        OpeningCase{"FarTooLarge", "0,0,30000,30000,0", kOneDisplay, std::nullopt,
                    "VESK_WINDOW=0,0,30000,30000,0: a window of 30000 x 30000 is larger than "
                    "the desktop (1280 x 1024)"},
        OpeningCase{"OnePixelTooWide", "0,0,1281,960,0", kOneDisplay, std::nullopt,
                    "VESK_WINDOW=0,0,1281,960,0: a window of 1281 x 960 is larger than the "
                    "desktop (1280 x 1024)"},
        OpeningCase{"TooTallAlsoWhenFullscreen", "0,0,800,1025,1", kOneDisplay, std::nullopt,
                    "VESK_WINDOW=0,0,800,1025,1: a window of 800 x 1025 is larger than the "
                    "desktop (1280 x 1024)"},
        OpeningCase{"SpanningTwoDisplays", "1000,100,2000,1000,0", kTwoDisplays,
                    WindowPlacement{1000, 100, 2000, 1000, false}, ""},
        OpeningCase{"WiderThanBothDisplays", "0,0,3300,1000,0", kTwoDisplays, std::nullopt,
                    "VESK_WINDOW=0,0,3300,1000,0: a window of 3300 x 1000 is larger than the "
                    "desktop (3200 x 1200)"},
        OpeningCase{"OnTheSecondDisplay", "2000,900,800,600,0", kTwoDisplays,
                    WindowPlacement{2000, 900, 800, 600, false}, ""},
        OpeningCase{"BelowTheFirstBesideTheSecond", "100,1100,800,600,0", kTwoDisplays,
                    std::nullopt, "VESK_WINDOW=100,1100,800,600,0: that place lies on no display"},
        OpeningCase{"AStripTooThinToGrab", "1250,0,800,600,0", kOneDisplay, std::nullopt,
                    "VESK_WINDOW=1250,0,800,600,0: that place lies on no display"},
        OpeningCase{"EnoughToGrab", "1216,976,800,600,0", kOneDisplay,
                    WindowPlacement{1216, 976, 800, 600, false}, ""},
        OpeningCase{"NoDisplayKnown",
                    "0,0,800,600,0",
                    {},
                    std::nullopt,
                    "VESK_WINDOW=0,0,800,600,0: no display is known"},
        OpeningCase{"Malformed", "1280x960", kOneDisplay, std::nullopt,
                    "VESK_WINDOW=1280x960 is not x,y,width,height,fullscreen for a window of at "
                    "least 320 x 240"},
        OpeningCase{"Empty", "", kOneDisplay, std::nullopt,
                    "VESK_WINDOW= is not x,y,width,height,fullscreen for a window of at least "
                    "320 x 240"},
        OpeningCase{
            "ControlCharactersAndLengthAreNotEchoed",
            "\x1b[2J,0,0,0,0,0000000000000000000000000000000000000000000000000000000099",
            kOneDisplay, std::nullopt,
            "VESK_WINDOW=?[2J,0,0,0,0," + std::string(51, '0') +
                "... is not x,y,width,height,fullscreen for a window of at least 320 x 240"}),
    [](const ::testing::TestParamInfo<OpeningCase>& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace vesk
