#include "display/text_screen_image.h"

#include <gtest/gtest.h>

#include "display/palette.h"

namespace vesk {
namespace {

// Pixels of the 8 × 16 box of a cell (1-based row and column) that have this colour.
int pixels_of_colour(const RgbImage& image, int row, int column, Rgb colour) {
  int count = 0;
  for (int y = (row - 1) * 16; y < row * 16; ++y) {
    for (int x = (column - 1) * 8; x < column * 8; ++x) {
      count += image.at(x, y) == colour ? 1 : 0;
    }
  }
  return count;
}

class TextScreenImage : public ::testing::Test {
 protected:
  void SetUp() override { screen.set_mode(ScreenMode::text); }
  Screen screen;
  const ConsoleFont& font = embedded_console_font();
};

TEST_F(TextScreenImage, IsSixHundredFortyByFourHundred) {
  const RgbImage image = text_screen_image(screen, font, BlinkPhase::shown);
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 400);
  EXPECT_EQ(image.pixels.size(), 640U * 400U);
}

TEST_F(TextScreenImage, DrawsEachCellInItsEightBySixteenBox) {
  // Given yellow on blue "A" at row 3, column 10, on an otherwise black screen
  screen.set_colour(14, 1);
  screen.locate(3, 10);
  screen.print_text("A", false);

  // When drawn
  const RgbImage image = text_screen_image(screen, font, BlinkPhase::shown);

  // Then the box at x 72..79, y 32..47 holds only yellow and blue, yellow where the glyph is
  const int yellow = pixels_of_colour(image, 3, 10, kPalette[14]);
  const int blue = pixels_of_colour(image, 3, 10, kPalette[1]);
  EXPECT_GT(yellow, 20);
  EXPECT_EQ(yellow + blue, 8 * 16);
  EXPECT_EQ(image.at(72 + 3, 32 + 5) == kPalette[14], (font.glyph('A')[5] & (0x80 >> 3)) != 0);
  // And its neighbours are untouched black
  EXPECT_EQ(pixels_of_colour(image, 3, 9, kPalette[0]), 8 * 16);
  EXPECT_EQ(pixels_of_colour(image, 3, 11, kPalette[0]), 8 * 16);
  EXPECT_EQ(pixels_of_colour(image, 2, 10, kPalette[0]), 8 * 16);
}

TEST_F(TextScreenImage, CornerCellsLandInTheCorners) {
  // Given full blocks in the first and the last cell
  screen.set_colour(15, 0);
  screen.locate(1, 1);
  screen.print_text("\xDB", false);
  screen.locate(25, 80);
  screen.print_text("\xDB", false);

  // When drawn
  const RgbImage image = text_screen_image(screen, font, BlinkPhase::shown);

  // Then the picture's corner pixels are white
  EXPECT_EQ(image.at(0, 0), kPalette[15]);
  EXPECT_EQ(image.at(7, 15), kPalette[15]);
  EXPECT_EQ(image.at(632, 384), kPalette[15]);
  EXPECT_EQ(image.at(639, 399), kPalette[15]);
  EXPECT_EQ(image.at(631, 399), kPalette[0]);
}

TEST_F(TextScreenImage, BlinkingCellShowsOnlyItsBackgroundInTheHiddenPhase) {
  // Given blinking bright white (31) on red, and steady white beside it
  screen.set_colour(31, 4);
  screen.locate(5, 1);
  screen.print_text("\xDB", false);
  screen.set_colour(15, 4);
  screen.print_text("\xDB", false);

  // When drawn in each phase
  const RgbImage shown = text_screen_image(screen, font, BlinkPhase::shown);
  const RgbImage hidden = text_screen_image(screen, font, BlinkPhase::hidden);

  // Then the blinking cell is white when shown and red when hidden; the steady one stays white
  EXPECT_EQ(pixels_of_colour(shown, 5, 1, kPalette[15]), 8 * 16);
  EXPECT_EQ(pixels_of_colour(hidden, 5, 1, kPalette[4]), 8 * 16);
  EXPECT_EQ(pixels_of_colour(hidden, 5, 2, kPalette[15]), 8 * 16);
  EXPECT_TRUE(has_blinking_cells(screen));
}

TEST(TextScreenBlink, IsShownForAbout230MillisecondsThenHiddenAsLong) {
  EXPECT_EQ(blink_phase_at(0), BlinkPhase::shown);
  EXPECT_EQ(blink_phase_at(229), BlinkPhase::shown);
  EXPECT_EQ(blink_phase_at(230), BlinkPhase::hidden);
  EXPECT_EQ(blink_phase_at(459), BlinkPhase::hidden);
  EXPECT_EQ(blink_phase_at(460), BlinkPhase::shown);
  EXPECT_EQ(blink_phase_at(460 * 1000 + 300), BlinkPhase::hidden);
}

TEST(TextScreenBlink, PlainScreenHasNoBlinkingCells) {
  Screen screen;
  screen.set_mode(ScreenMode::text);
  screen.set_colour(15, 1);
  screen.print_text("HELLO", true);
  EXPECT_FALSE(has_blinking_cells(screen));
}

}  // namespace
}  // namespace vesk
