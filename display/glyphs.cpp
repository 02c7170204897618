/*
 * Holds the stroke font as one constant table and draws single glyphs or lines of text from it. A
 * lookup scans the table in order by family and by character or strokes, and returns a reference
 * into it. draw_glyph adds the glyph's pen offset to the box corner and hands the strokes to the
 * screen; draw_text repeats this per character and moves right by box widths and gaps. A failed
 * lookup throws, so callers never get an empty glyph.
 */
#include "display/glyphs.h"

#include <array>
#include <string>

#include "display/errors.h"

namespace vesk {
namespace {

// Character, strokes, box width and height, pen offset; in the order of each family's table.
constexpr Glyph kGlyphs[] = {
    {GlyphFamily::foot_capitals, 'E', "U6 R4 L4 D3 R2 L2 D3 R4", 5, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'N', "U6 F6 U6", 7, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'M', "U6 F3 E3 D6", 7, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'Y', "U3 H3 F3 E3", 7, 7, 3, 6},
    {GlyphFamily::foot_capitals, 'F', "U6 R4 L4 D3 R2", 5, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'L', "U6 D6 R4", 5, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'T', "U6 L3 R6", 7, 7, 3, 6},
    {GlyphFamily::foot_capitals, 'O', "H1 U4 E1 R4 F1 D4 G1 L4", 7, 7, 1, 6},
    {GlyphFamily::foot_capitals, 'O', "L2 H1 U4 E1 R4 F1 D4 G1 L2", 7, 7, 3, 6},
    {GlyphFamily::foot_capitals, 'V', "H3 U3 D3 F3 E3 U3", 7, 7, 3, 6},
    {GlyphFamily::foot_capitals, 'I', "U6", 1, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'G', "H1 U4 E1 R4 F1 H1 L4 G1 D4 F1 R4 E1 U1 L2", 7, 7, 1, 6},
    {GlyphFamily::foot_capitals, 'P', "U6 R4 F1 D1 G1 L4", 6, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'S', "F1 R4 E1 U1 H1 L4 H1 U1 E1 R4 F1", 7, 7, 0, 5},
    {GlyphFamily::foot_capitals, 'R', "U6 R4 F1 D1 G1 L4 R2 F3", 6, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'R', "U6 R5 F1 D1 G1 L5 R3 F3", 7, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'D', "U6 R5 F1 D4 G1 L5", 7, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'D', "U6 R4 F1 D4 G1 L4", 6, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'A', "U3 E3 F3 D1 L6 R6 D2", 7, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'A', "U3 E3 F3 L6 R6 D3", 7, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'H', "U6 D3 R6 U3 D6", 7, 7, 0, 6},
    {GlyphFamily::foot_capitals, 'E', "R6 L6 U3 R3 L3 U3 R6", 7, 7, 0, 6},
    {GlyphFamily::foot_capitals, '-', "R4", 5, 1, 0, 0},
    {GlyphFamily::foot_capitals, '/', "E6", 7, 7, 0, 6},
    {GlyphFamily::foot_capitals, '?', "U1 R2 E1 U1 H1 L4 G1", 7, 5, 3, 4},
    {GlyphFamily::foot_capitals, 'Y', "H3 F3 E3 G3 D3", 7, 7, 3, 3},
    {GlyphFamily::digits, '0', "R2 E1 U4 H1 L2 G1 D4 F1", 5, 7, 1, 6},
    {GlyphFamily::digits, '1', "U6 G1", 2, 7, 1, 6},
    {GlyphFamily::digits, '2', "R4 L4 E4 U1 H1 L2 G1", 5, 7, 0, 6},
    {GlyphFamily::digits, '3', "F1 R2 E1 U1 H1 L2 R2 E1 U1 H1 L2 G1", 5, 7, 0, 5},
    {GlyphFamily::digits, '4', "U6 G4 R5", 6, 7, 4, 6},
    {GlyphFamily::digits, '5', "F1 R2 E1 U2 H1 L3 U2 R4", 5, 7, 0, 5},
    {GlyphFamily::digits, '6', "F1 R2 E1 U1 H1 L2 G1 U3 E1 R2 F1", 5, 7, 0, 5},
    {GlyphFamily::digits, '7', "U2 E4 L6 D1", 7, 7, 2, 6},
    {GlyphFamily::digits, '8', "F1 R2 E1 U1 H1 L2 G1 D1 U1 E1 H1 U1 E1 R2 F1 D1 G1", 5, 7, 0, 5},
    {GlyphFamily::digits, '9', "F1 R2 E1 U3 G1 L2 H1 U1 E1 R2 F1 D1 G1", 5, 7, 0, 5},
    {GlyphFamily::top_capitals, 'I', "D6", 1, 7, 0, 0},
    {GlyphFamily::top_capitals, 'T', "R4 L2 D6", 5, 7, 0, 0},
    {GlyphFamily::top_capitals, 'U', "D5 F1 R2 E1 U5", 5, 7, 0, 0},
    {GlyphFamily::top_capitals, 'U', "D5 F1 R4 E1 U5", 7, 7, 0, 0},
    {GlyphFamily::top_capitals, 'D', "D6 R3 E1 U4 H1 L3", 5, 7, 0, 0},
    {GlyphFamily::top_capitals, 'L', "D6 R4", 5, 7, 0, 0},
    {GlyphFamily::top_capitals, 'E', "R4 L4 D3 R2 L2 D3 R4", 5, 7, 0, 0},
    {GlyphFamily::top_capitals, 'E', "R4 L4 D3 R2 L2 D3 R4 ", 5, 7, 0, 0},
    {GlyphFamily::top_capitals, 'V', "D4 F2 E2 U4", 5, 7, 0, 0},
    {GlyphFamily::top_capitals, 'F', "R4 L4 D3 R2 L2 D3", 5, 7, 0, 0},
    {GlyphFamily::top_capitals, 'N', "D6 U6 F6 U6", 7, 7, 0, 0},
    {GlyphFamily::top_capitals, 'O', "R2 F1 D4 G1 L2 H1 U4 E1", 5, 7, 1, 0},
    {GlyphFamily::top_capitals, 'S', "H1 L2 G1 D1 F1 R2 F1 D1 G1 L2 H1", 5, 7, 4, 1},
    {GlyphFamily::top_capitals, 'Q', "D4 F1 R2 E1 H1 F2 H1 U4 H1 L2", 6, 7, 0, 1},
    {GlyphFamily::ship_letters, 'C', "R2 F1 H1 L5 G1 D3 F1 R5 E1", 8, 6, 4, 0},
    {GlyphFamily::ship_letters, 'B', "R2 F1 H1 L6 D5 R6 E1 U1 H1 L5 R5 E1", 8, 6, 4, 0},
    {GlyphFamily::ship_letters, 'S', "R2 L5 G1 F1 R5 F1 D1 G1 L5 H1", 8, 6, 4, 0},
    {GlyphFamily::ship_letters, 'D', "R2 F1 H1 L6 D5 R6 E1 U3", 8, 6, 4, 0},
    {GlyphFamily::ship_letters, 'P', "R2 F1 D1 G1 L6 D2 U5 R3", 8, 6, 4, 0},
    {GlyphFamily::capitals_9, 'P', "U8 R4 F1 D2 G1 L4", 6, 9, 0, 8},
    {GlyphFamily::capitals_9, 'L', "U8 D8 R5", 6, 9, 0, 8},
    {GlyphFamily::capitals_9, 'A', "U4 E4 F4 D1 L8 R8 D3", 9, 9, 0, 8},
    {GlyphFamily::capitals_9, 'C', "G1 L4 H1 U6 E1 R4 F1", 7, 9, 6, 7},
    {GlyphFamily::capitals_9, 'E', "L6 U4 R3 L3 U4 R6", 7, 9, 6, 8},
    {GlyphFamily::capitals_13, 'K', "U12 D6 R2 E6 G6 F6", 9, 13, 0, 12},
    {GlyphFamily::capitals_13, 'I', "U12", 1, 13, 0, 12},
    {GlyphFamily::capitals_13, 'L', "U12 D12 R8", 9, 13, 0, 12},
    {GlyphFamily::capitals_13, 'E', "R8 L8 U6 R4 L4 U6 R8", 9, 13, 0, 12},
    {GlyphFamily::capitals_13, 'V', "D7 F5 E5 U7", 11, 13, 0, 0},
    {GlyphFamily::capitals_13, 'S', "F2 R6 E2 U2 H2 L6 H2 U2 E2 R6 F2", 11, 13, 0, 10},
    {GlyphFamily::launcher, 'E', "R6 L6 D3 R3 L3 D3 R6", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'R', "D6 U6 R5 F D1 G L5 R3 F3", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'R', "D6 U6 R5 F D G L4 R2 F3", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'S', "F R4 E U H L4 H U E R4 F", 7, 7, 0, 5},
    {GlyphFamily::launcher, 'S', "H L4 G D F R4 F D G L4 H", 7, 7, 6, 1},
    {GlyphFamily::launcher, 'O', "E R4 F D4 G L4 H U4", 7, 7, 0, 1},
    {GlyphFamily::launcher, 'O', "H L4 G D4 F R4 E U4", 7, 7, 6, 1},
    {GlyphFamily::launcher, 'O', "R4 F D4 G L4 H U4 E", 7, 7, 1, 0},
    {GlyphFamily::launcher, '2', "E R3 F D G5 R5", 6, 8, 0, 1},
    {GlyphFamily::launcher, 'T', "R6 L3 D6", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'B', "R5 F D G L5 R5 F D G L5 U6", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'Y', "F3 D3 U3 E3", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'A', "U3 E3 F3 D L6 R6 D2", 7, 7, 0, 6},
    {GlyphFamily::launcher, 'D', "R5 F D4 G L5 U6", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'L', "D6 R6", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'C', "H L4 G D4 F R4 E", 7, 7, 6, 1},
    {GlyphFamily::launcher, 'P', "D6 U6 R5 F D G L5", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'U', "D5 F R4 E U5", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'M', "D6 U6 F3 E3 D6", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'M', "U6 F3 E3 D6", 7, 7, 0, 6},
    {GlyphFamily::launcher, 'I', "D6", 1, 7, 0, 0},
    {GlyphFamily::launcher, '1', "D6", 1, 7, 0, 0},
    {GlyphFamily::launcher, 'N', "D6 U6 F6 U6", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'X', "F6 H3 E3 G6", 7, 7, 0, 0},
    {GlyphFamily::launcher, 'V', "D3 F3 E3 U3", 7, 7, 0, 0},
};

}  // namespace

// The span views the static table itself, so it stays valid for the whole run. It holds variants
// as separate entries, in table order.
std::span<const Glyph> glyph_table() {
  return kGlyphs;
}

// Table order matters here, as the first match wins. For 'O' in foot_capitals that is the entry
// with pen_dx 1; the one starting with "L2" can be had only by its strokes. Putting a variant
// ahead of the present first entry would change all text drawn with that character.
const Glyph& find_glyph(GlyphFamily family, char character) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.family == family && glyph.character == character) {
      return glyph;
    }
  }
  // Carries number 5, which run_with_error_trap answers with the graphics-required screen and not
  // with this text.
  throw ProgramError(kIllegalFunction, std::string("NO GLYPH ") + character);
}

// The strokes must match exactly, blanks included: top_capitals has two entries for 'E' that
// differ only in a trailing blank. Different characters may share strokes, and then the earlier
// entry is returned: "D6" in launcher finds 'I', not '1'. A one-letter string literal also selects
// this overload and is taken as strokes, not as a character.
const Glyph& find_glyph(GlyphFamily family, std::string_view strokes) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.family == family && glyph.strokes == strokes) {
      return glyph;
    }
  }
  throw ProgramError(kIllegalFunction, "NO GLYPH " + std::string(strokes));
}

// left and top name the box corner, not the pen position. The digit '4' has pen offset (4, 6), so
// at (100, 50) the pen starts at (104, 56). U6 takes it to (104, 50), G4 to (100, 54) and R5 to
// (105, 54), which fills the box of 6 columns and 7 rows.
void draw_glyph(Screen& screen, const Glyph& glyph, int left, int top) {
  screen.draw_shape(left + glyph.pen_dx, top + glyph.pen_dy, glyph.strokes);
}

// Draws as it goes, so when a character has no glyph in the family the exception leaves the ones
// before it on the screen. The table has no lower-case letters.
void draw_text(Screen& screen, GlyphFamily family, int left, int top, std::string_view text,
               int letter_gap, int word_gap) {
  int x = left;
  // Tells whether x already includes a letter_gap that the next blank has to take back.
  bool after_glyph = false;
  for (char character : text) {
    if (character == ' ') {
      // Makes the space between two words exactly word_gap wide. For "I N" in foot_capitals from
      // column 0, with gaps of 2 and 6, 'I' is 1 wide and leaves x at 3; the blank adds 6 - 2, so
      // 'N' starts at 7 and columns 1 to 6 stay empty. A leading or second blank adds the full
      // word_gap.
      x += word_gap - (after_glyph ? letter_gap : 0);
      after_glyph = false;
      continue;
    }
    const Glyph& glyph = find_glyph(family, character);
    draw_glyph(screen, glyph, x, top);
    // The step depends on the box, not on where the strokes end. With a letter_gap of 2, a 5-wide
    // 'E' at column 0 puts the next box at 7.
    x += glyph.box_width + letter_gap;
    after_glyph = true;
  }
}

// The digits family has one entry for each of the ten digits, so a character that passes the
// loop's test is always found.
const Glyph& digit_glyph(char character) {
  for (char digit = '0'; digit <= '9'; ++digit) {
    if (character == digit) {
      return find_glyph(GlyphFamily::digits, digit);
    }
  }
  // Reached for anything outside '0' to '9', before the table is searched.
  throw ProgramError(kIllegalFunction, std::string("NO DIGIT ") + character);
}

// Any code other than the five letters in the family, a blank included, ends in find_glyph's
// exception.
const Glyph& ship_letter_glyph(char cell_code) {
  return find_glyph(GlyphFamily::ship_letters, cell_code);
}

}  // namespace vesk
