/*
 * Entries with empty strokes become a single dot, and the rest are looked up in their family and
 * drawn from their point.
 */
#include "game/pen_glyphs.h"

namespace vesk {

void draw_pen_glyphs(Screen& screen, std::span<const PenGlyph> glyphs) {
  for (const PenGlyph& glyph : glyphs) {
    if (glyph.strokes.empty()) {
      screen.plot_point(glyph.x, glyph.y);
      continue;
    }
    screen.draw_shape(glyph.x, glyph.y, find_glyph(glyph.family, glyph.strokes).strokes);
  }
}

}  // namespace vesk
