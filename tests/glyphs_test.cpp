/*
 * Draws glyphs from the stroke table onto blank graphics screens and checks what lands there: the
 * lit extent against the glyph's box, single pixels, and where the pen ends. draw_glyph takes the
 * top-left corner of the box, while Screen::draw_shape starts from the pen, and the two can lie
 * apart. Each drawing test sets graphics mode and a colour first. The other tests count the
 * table's families and look glyphs up.
 */
#include "display/glyphs.h"

#include <gtest/gtest.h>

#include "display/errors.h"

namespace vesk {
namespace {

// Inclusive bounds of the lit pixels. The starting values lie outside the screen, so the first lit
// pixel replaces all four; a blank screen keeps 999 and -1 and fails the comparisons.
struct Extent {
  int left = 999;
  int top = 999;
  int right = -1;
  int bottom = -1;
};

Extent lit_extent(const Screen& screen) {
  Extent extent;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (screen.pixel(x, y) != 0) {
        extent.left = std::min(extent.left, x);
        extent.right = std::max(extent.right, x);
        extent.top = std::min(extent.top, y);
        extent.bottom = std::max(extent.bottom, y);
      }
    }
  }
  return extent;
}

// Every glyph drawn with its box at (100, 50) must set pixels spanning exactly its box: a
// mistyped stroke string, box or pen offset shows up here.
TEST(GlyphTable, EveryGlyphSpansExactlyItsBoxFromItsPen) {
  for (const Glyph& glyph : glyph_table()) {
    // A new screen for each glyph: pixels left by the one before would widen the extent.
    Screen screen;
    screen.set_mode(ScreenMode::graphics);
    screen.set_colour(15);
    draw_glyph(screen, glyph, 100, 50);
    const Extent extent = lit_extent(screen);
    SCOPED_TRACE(std::string(1, glyph.character) + " \"" + std::string(glyph.strokes) + "\"");
    EXPECT_EQ(extent.left, 100);
    EXPECT_EQ(extent.top, 50);
    EXPECT_EQ(extent.right, 100 + glyph.box_width - 1);
    EXPECT_EQ(extent.bottom, 50 + glyph.box_height - 1);
  }
}

TEST(GlyphTable, HoldsEveryFamily) {
  // Indexed by the family's enum value, so it needs more elements than the greatest value.
  int counts[7] = {};
  for (const Glyph& glyph : glyph_table()) {
    ++counts[static_cast<int>(glyph.family)];
  }
  EXPECT_EQ(counts[static_cast<int>(GlyphFamily::digits)], 10);
  EXPECT_EQ(counts[static_cast<int>(GlyphFamily::ship_letters)], 5);
  EXPECT_EQ(counts[static_cast<int>(GlyphFamily::capitals_9)], 5);
  EXPECT_EQ(counts[static_cast<int>(GlyphFamily::capitals_13)], 6);
  EXPECT_GE(counts[static_cast<int>(GlyphFamily::foot_capitals)], 26);
  EXPECT_GE(counts[static_cast<int>(GlyphFamily::top_capitals)], 14);
  EXPECT_GE(counts[static_cast<int>(GlyphFamily::launcher)], 25);
}

TEST(Glyphs, DigitFourByItsBoxAndSevenFromItsPen) {
  const Glyph& four = digit_glyph('4');
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  screen.set_colour(12);
  draw_glyph(screen, four, 299, 53);
  EXPECT_EQ(screen.pixel(303, 59), 12);  // the pen point
  Screen seven_screen;
  seven_screen.set_mode(ScreenMode::graphics);
  seven_screen.set_colour(12);
  // Drawn from the pen, not the box: the 7 reaches from 2 columns left of x 300 to 4 right of it.
  seven_screen.draw_shape(300, 59, digit_glyph('7').strokes);
  const Extent extent = lit_extent(seven_screen);
  EXPECT_EQ(extent.left, 298);
  EXPECT_EQ(extent.right, 304);
}

TEST(Glyphs, FootPenTeeStartsMidBottom) {
  const Glyph& tee = find_glyph(GlyphFamily::foot_capitals, 'T');
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  screen.set_colour(4);
  draw_glyph(screen, tee, 94, 185);
  EXPECT_EQ(screen.pen(), (Point{100, 185}));
  const Extent extent = lit_extent(screen);
  EXPECT_EQ(extent.left, 94);
  EXPECT_EQ(extent.right, 100);
  EXPECT_EQ(screen.pixel(97, 191), 4);
}

TEST(Glyphs, LetteringOverAPanelOnlyChangesWhereStrokesPass) {
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  screen.set_colour(15);
  screen.draw_shape(10, 10, "R30 D20 L30 U20");
  // The outline runs from (10, 10) to (40, 30); filling from just inside it turns the panel white
  // up to (39, 29).
  screen.paint_area(11, 11);
  screen.set_colour(1);
  draw_text(screen, GlyphFamily::top_capitals, 12, 12, "QUIT", 2, 5);
  EXPECT_EQ(screen.pixel(12, 13), 1);   // Q's left side
  EXPECT_EQ(screen.pixel(13, 14), 15);  // inside the Q stays white
  EXPECT_EQ(screen.pixel(39, 29), 15);
}

TEST(Glyphs, DrawTextUsesLetterAndWordGaps) {
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  screen.set_colour(15);
  // With a letter gap of 2 and a word gap of 5, the blank counts as the word gap alone: 0 + 1 + 5
  // = 6.
  draw_text(screen, GlyphFamily::top_capitals, 0, 0, "I I", 2, 5);
  // "I" is one column wide: the second stands 5 columns after the first.
  EXPECT_EQ(screen.pixel(0, 3), 15);
  EXPECT_EQ(screen.pixel(6, 3), 15);
  for (int x = 1; x <= 5; ++x) {
    EXPECT_EQ(screen.pixel(x, 3), 0) << x;
  }
}

TEST(Glyphs, LookupsRefuseWhatTheFamilyLacks) {
  EXPECT_EQ(ship_letter_glyph('B').box_width, 8);
  EXPECT_THROW(ship_letter_glyph('H'), ProgramError);
  EXPECT_THROW(digit_glyph('x'), ProgramError);
  // A stroke string works as a key too, and leads back to the character it draws.
  EXPECT_EQ(find_glyph(GlyphFamily::launcher, "D6 U6 R5 F D G L4 R2 F3").character, 'R');
}

}  // namespace
}  // namespace vesk
