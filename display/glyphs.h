#pragma once
// The stroke font: every glyph of the seven families, with its box and pen offset, and the
// routines that place glyphs and lines of lettering.

#include <span>
#include <string_view>

#include "display/screen.h"

namespace vesk {

enum class GlyphFamily {
  foot_capitals,  // 7-row capitals, pen at the foot: messages, prompts, turn signs
  digits,         // 7-row digits: the skill-level digit
  top_capitals,   // 7-row capitals, pen at the top: key panel and short labels
  ship_letters,   // 6-row ship-class letters of the end-of-game reveal
  capitals_9,     // 9-row capitals: PLACE
  capitals_13,    // 13-row capitals: SKILL LEVEL
  launcher,       // launcher capitals: menu and version line
};

struct Glyph {
  GlyphFamily family;
  char character;
  std::string_view strokes;
  int box_width;
  int box_height;
  int pen_dx;  // where the pen stands before the strokes run, from the box's top-left pixel
  int pen_dy;
};

std::span<const Glyph> glyph_table();

// The first glyph of the family for the character; a family's variants are found by strokes.
// Throws ProgramError(5) when the family has no such glyph.
const Glyph& find_glyph(GlyphFamily family, char character);
const Glyph& find_glyph(GlyphFamily family, std::string_view strokes);

// Plots the pen point (left + pen dx, top + pen dy), then runs the strokes, in the current colour.
void draw_glyph(Screen& screen, const Glyph& glyph, int left, int top);

// Lays glyphs of the family left to right with box tops at `top`, `letter_gap` empty columns
// between boxes and `word_gap` columns for a blank. Uses each character's first glyph.
void draw_text(Screen& screen, GlyphFamily family, int left, int top, std::string_view text,
               int letter_gap, int word_gap);

// The 7-row digit for "0".."9".
const Glyph& digit_glyph(char character);
// The ship-class letter for the cell codes C, B, S, D and P.
const Glyph& ship_letter_glyph(char cell_code);

}  // namespace vesk
