/*
 * Draws on a Screen with no platform behind it and checks the pixels, the pen and the text cells
 * that result. The graphics tests start from a blank screen with one current colour, draw, and
 * then compare either single pixels or the whole set of pixels in that colour. Strokes, lines and
 * fills share that current colour, and a fill also takes it as its border. The text tests follow
 * the cursor through printing, wrapping and scrolling.
 */
#include "display/screen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "display/errors.h"

namespace vesk {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Scans the whole screen, so comparing the result with an expected set also catches stray pixels.
// Colour 0 would bring in the blank background too. Pairs are x, then y.
PixelSet pixels_of_colour(const Screen& screen, int colour) {
  PixelSet set;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (screen.pixel(x, y) == colour) {
        set.insert({x, y});
      }
    }
  }
  return set;
}

Screen graphics_screen(int colour) {
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  screen.set_colour(colour);
  return screen;
}

TEST(StrokeString, UpSixSetsSevenPixelsAndLeavesThePenOnTop) {
  Screen screen = graphics_screen(15);
  screen.draw_shape(10, 20, "U6");
  PixelSet expected;
  // y falls on the way up: 20 - 6 = 14. The starting pixel is coloured as well, so six steps give
  // seven pixels.
  for (int y = 14; y <= 20; ++y) {
    expected.insert({10, y});
  }
  EXPECT_EQ(pixels_of_colour(screen, 15), expected);
  EXPECT_EQ(screen.pen(), (Point{10, 14}));
}

TEST(StrokeString, MissingCountsMeanOne) {
  // The launcher's "2": E R3 F D G5 R5 from (184, 131).
  Screen screen = graphics_screen(15);
  // A letter without a number moves one step: E to (185, 130), R3 to (188, 130), F to (189, 131),
  // D to (189, 132), G5 to (184, 137), R5 to (189, 137). With the start that is 1 + 16 = 17
  // pixels.
  screen.draw_shape(184, 131, "E R3 F D G5 R5");
  const PixelSet expected = {{184, 131}, {185, 130}, {186, 130}, {187, 130}, {188, 130}, {189, 131},
                             {189, 132}, {188, 133}, {187, 134}, {186, 135}, {185, 136}, {184, 137},
                             {185, 137}, {186, 137}, {187, 137}, {188, 137}, {189, 137}};
  EXPECT_EQ(pixels_of_colour(screen, 15), expected);
  EXPECT_EQ(screen.pen(), (Point{189, 137}));
}

TEST(StrokeString, TrailingBlankIsIgnored) {
  Screen with_blank = graphics_screen(15);
  with_blank.draw_shape(50, 50, "R4 L4 D3 R2 L2 D3 R4 ");
  Screen without = graphics_screen(15);
  without.draw_shape(50, 50, "R4 L4 D3 R2 L2 D3 R4");
  EXPECT_EQ(with_blank.pixels(), without.pixels());
  EXPECT_EQ(with_blank.pen(), without.pen());
}

TEST(StrokeString, ClipsPastTheRightEdgeAndKeepsTrackingThePen) {
  Screen screen = graphics_screen(14);
  // The pen runs to x = 325, down two rows out of sight, and back to 315. Held at the edge, 319,
  // it would end at 309 instead. Only columns 315 to 319 of rows 100 and 102 show, ten pixels.
  screen.draw_shape(315, 100, "R10 D2 L10");
  EXPECT_EQ(screen.pen(), (Point{315, 102}));
  for (int x = 315; x <= 319; ++x) {
    EXPECT_EQ(screen.pixel(x, 100), 14) << x;
    EXPECT_EQ(screen.pixel(x, 102), 14) << x;
  }
  // Nothing wrapped onto the next row's start, and the way back drew where it should.
  EXPECT_EQ(screen.pixel(0, 101), 0);
  EXPECT_EQ(screen.pixel(0, 100), 0);
  EXPECT_EQ(pixels_of_colour(screen, 14).size(), 10U);
}

TEST(StrokeString, DiagonalsMoveOnePixelEachWay) {
  Screen screen = graphics_screen(2);
  screen.draw_shape(100, 100, "E6");
  EXPECT_EQ(pixels_of_colour(screen, 2).size(), 7U);
  EXPECT_EQ(screen.pen(), (Point{106, 94}));
  struct Move {
    const char* strokes;
    Point end;
  };
  // F goes down and right, G down and left, H up and left. L315 takes the pen to 100 - 315 = -215,
  // so positions left of the screen are kept as they are.
  for (const Move& move : {Move{"F2", {102, 102}}, Move{"G2", {98, 102}}, Move{"H2", {98, 98}},
                           Move{"L315", {-215, 100}}}) {
    Screen fresh = graphics_screen(2);
    fresh.draw_shape(100, 100, move.strokes);
    EXPECT_EQ(fresh.pen(), move.end) << move.strokes;
  }
}

TEST(StrokeString, CountsRunToTheLargest16BitNumber) {
  Screen screen = graphics_screen(14);
  // Going right and back by the same count returns the pen to x = 0, and the leading zeros leave D
  // a count of 2: the limit is on the value, not on the digits. Row 100 is filled across, and two
  // pixels lie below it.
  screen.draw_shape(0, 100, "R32767 L32767 D00000000000000000002");
  EXPECT_EQ(screen.pen(), (Point{0, 102}));
  EXPECT_EQ(pixels_of_colour(screen, 14).size(), static_cast<std::size_t>(kScreenWidth + 2));
}

TEST(StrokeString, CountBeyondTheLargest16BitNumberIsIllegalFunction) {
  // Counts whose value no int holds, too: read on, they overflowed.
  const std::string cases[] = {"U32768", "R2147483648", "D4444444444",
                               "R4 L" + std::string(400, '9')};
  // The first case is just one past 32767. The last has a valid R4 before its bad count, so the
  // error must also come from further along the string.
  for (const std::string& strokes : cases) {
    Screen screen = graphics_screen(14);
    try {
      screen.draw_shape(10, 10, strokes);
      ADD_FAILURE() << strokes.substr(0, 12) << ": no error";
    } catch (const ProgramError& error) {
      EXPECT_EQ(error.number(), kIllegalFunction) << strokes.substr(0, 12);
    }
  }
}

TEST(Coordinates, SinglePrecisionRoundsHalfToEven) {
  struct Case {
    float value;
    int expected;
  };
  // Halves are exact in a float, so these are true ties: 101.5 and 102.5 both go to 102, and -1.5
  // to -2. The last two values lie just off a tie and go to the nearer number.
  for (const Case& c : {Case{101.5F, 102}, Case{102.5F, 102}, Case{0.5F, 0}, Case{-0.5F, 0},
                        Case{-1.5F, -2}, Case{7.49F, 7}, Case{7.51F, 8}}) {
    EXPECT_EQ(round_half_even(c.value), c.expected) << c.value;
  }
  Screen screen = graphics_screen(15);
  screen.plot_point(101.5F, 102.5F);
  EXPECT_EQ(screen.pen(), (Point{102, 102}));
  EXPECT_EQ(screen.pixel(102, 102), 15);
}

TEST(Line, DrawsBothEndsAndLeavesThePenAtTheSecond) {
  Screen screen = graphics_screen(11);
  screen.draw_line(10, 10, 20, 14);
  EXPECT_EQ(screen.pixel(10, 10), 11);
  EXPECT_EQ(screen.pixel(20, 14), 11);
  EXPECT_EQ(screen.pen(), (Point{20, 14}));
  // One pixel per column on a shallow line: 11 in all.
  EXPECT_EQ(pixels_of_colour(screen, 11).size(), 11U);
  // A line whose ends coincide has no length in either direction, yet must still leave its one
  // pixel.
  Screen single = graphics_screen(11);
  single.draw_line(5, 5, 5, 5);
  EXPECT_EQ(pixels_of_colour(single, 11), (PixelSet{{5, 5}}));
}

TEST(Paint, FillsUpToTheCurrentColourAndStopsThere) {
  Screen screen = graphics_screen(9);
  // The box runs from (70, 9) to (245, 49), so (71, 10) and (244, 48), checked below, are its
  // innermost corners. The fill starts outside and must go round it to reach (319, 199).
  screen.draw_shape(70, 9, "R175 D40 L175 U40");
  screen.paint_area(1, 1);
  EXPECT_EQ(screen.pixel(0, 0), 9);
  EXPECT_EQ(screen.pixel(319, 199), 9);
  EXPECT_EQ(screen.pixel(71, 10), 0);
  EXPECT_EQ(screen.pixel(244, 48), 0);
  EXPECT_EQ(screen.pixel(70, 9), 9);
}

TEST(Paint, StartedOnItsOwnColourChangesNothing) {
  Screen screen = graphics_screen(4);
  screen.draw_line(0, 50, 319, 50);
  const auto before = screen.pixels();
  screen.paint_area(100, 50);
  EXPECT_EQ(screen.pixels(), before);
}

TEST(Paint, FillsAroundOtherColoursButNotThroughItsBorder) {
  Screen screen = graphics_screen(3);
  screen.draw_shape(10, 10, "R20 D20 L20 U20");
  screen.set_colour(12);
  screen.draw_line(15, 15, 25, 25);  // another colour inside: filled over
  // The fill stops only at the current colour, so 3 has to be set again first. With 12 still
  // current, the box outline would be painted over and the fill would spread outside.
  screen.set_colour(3);
  screen.paint_area(20, 12);
  EXPECT_EQ(screen.pixel(25, 25), 3);
  EXPECT_EQ(screen.pixel(29, 29), 3);
  EXPECT_EQ(screen.pixel(9, 9), 0);
  EXPECT_EQ(screen.pixel(31, 20), 0);
}

TEST(Ring, HasTheScreensAspectAndAClosedOutline) {
  Screen screen = graphics_screen(15);
  screen.draw_ring(100, 100, 2.0F);
  // These starting values lie beyond any pixel, so the first one found replaces all four.
  int left = 999;
  int right = -1;
  int top = 999;
  int bottom = -1;
  for (auto [x, y] : pixels_of_colour(screen, 15)) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  EXPECT_EQ(right - left, 4);  // horizontal radius 2
  EXPECT_EQ(bottom - top, 4);  // vertical radius 2 × 214 / 256 ≈ 1.7, rounded
  EXPECT_EQ(screen.pixel(100, 100), 0);
  // Filling from the centre tests the outline for gaps: through a single one the colour would
  // spread over the screen and the count below would be far above 17.
  screen.paint_area(100, 100);
  EXPECT_EQ(screen.pixel(100, 100), 15);
  EXPECT_EQ(screen.pixel(97, 97), 0);                   // the fill stayed inside
  EXPECT_EQ(pixels_of_colour(screen, 15).size(), 17U);  // 12 outline, 5 inside

  Screen small = graphics_screen(11);
  small.draw_ring(50, 50, 1.0F);
  // The vertical radius, 214 / 256 ≈ 0.84, rounds to 1, which leaves one pixel on each side and a
  // blank centre.
  EXPECT_EQ(pixels_of_colour(small, 11), (PixelSet{{49, 50}, {51, 50}, {50, 49}, {50, 51}}));
}

TEST(TextScreen, PrintsAtTheCursorInTheCurrentColours) {
  Screen screen;
  screen.set_mode(ScreenMode::text);
  screen.set_colour(14, 0, 0);
  screen.clear_screen();
  screen.print_text("EGA", true);
  // With one argument only the foreground changes; the background stays 0, and cells already
  // printed keep their 14.
  screen.set_colour(31);
  screen.print_text("AB", false);
  EXPECT_EQ(screen.cell(1, 1), (TextCell{'E', 14, 0}));
  EXPECT_EQ(screen.cell(1, 3), (TextCell{'A', 14, 0}));
  EXPECT_EQ(screen.cell(2, 1), (TextCell{'A', 31, 0}));
  // The cursor is a Point with the column first, while cell() and locate() take the row first.
  EXPECT_EQ(screen.text_cursor(), (Point{3, 2}));
  screen.locate(5, 70);
  // A number takes a place for its sign and a blank after it: " 5 " fills columns 70 to 72 and
  // "-2.5 " 73 to 77. That leaves three columns for " .25 ", whose 5 lands on row 6.
  screen.print_number(5, false);
  screen.print_number(-2.5, false);
  screen.print_number(0.25, true);
  std::string row;
  for (int column = 70; column <= 80; ++column) {
    row += static_cast<char>(screen.cell(5, column).character);
  }
  EXPECT_EQ(row, " 5 -2.5  .2");  // " .25 " wraps at column 80
  EXPECT_EQ(screen.cell(6, 1).character, '5');
}

TEST(TextScreen, ScrollsAtTheBottom) {
  Screen screen;
  screen.set_mode(ScreenMode::text);
  // The screen has 25 rows. The line ends after Y and Z each scroll it by one, so A and B are
  // gone, Z is on row 24 and the last row is blank.
  for (int line = 0; line < 26; ++line) {
    screen.print_text(std::string(1, static_cast<char>('A' + line)), true);
  }
  EXPECT_EQ(screen.cell(1, 1).character, 'C');
  EXPECT_EQ(screen.cell(24, 1).character, 'Z');
  EXPECT_EQ(screen.cell(25, 1).character, ' ');
}

TEST(ScreenMode, SwitchingClearsTheScreen) {
  Screen screen = graphics_screen(15);
  screen.plot_point(5, 5);
  // The mode is already graphics, so setting it clears the screen even when nothing changes.
  screen.set_mode(ScreenMode::graphics);
  EXPECT_EQ(screen.pixel(5, 5), 0);
}

}  // namespace
}  // namespace vesk
