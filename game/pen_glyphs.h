#pragma once
// Lettering laid out by pen points: each glyph is plotted at its own point and its strokes run
// from there, exactly where a layout puts it (no box offsets).

#include <span>
#include <string_view>

#include "display/glyphs.h"
#include "display/screen.h"

namespace vesk {

struct PenGlyph {
  GlyphFamily family = GlyphFamily::foot_capitals;
  // The glyph's stroke string as the table holds it, which also picks the variant. Empty means
  // a single point, as the dot under a question mark.
  std::string_view strokes;
  int x = 0;
  int y = 0;
};

// Draws the glyphs in order in the current colour. Throws ProgramError(5) for a stroke string
// that is not a glyph of its family.
void draw_pen_glyphs(Screen& screen, std::span<const PenGlyph> glyphs);

}  // namespace vesk
