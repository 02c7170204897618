/*
 * Draws the screen's cells as pixels. Each cell picks two palette colours and a glyph, whose rows
 * are copied bit by bit into one image stored row after row. The blink phase is passed in, so the
 * drawing itself reads no clock; native_screen_image chooses between this picture and the graphics
 * one.
 */
#include "display/text_screen_image.h"

#include <cstdio>
#include <exception>

#include "display/palette.h"

namespace vesk {

BlinkPhase blink_phase_at(std::int64_t elapsed_ms) {
  const std::int64_t within = elapsed_ms % (2 * kBlinkHalfPeriodMs);
  // The remainder runs from 0 to 459, so 229 is shown, 230 hidden and 460 shown again. A negative
  // time can leave a negative remainder, which counts as hidden.
  return within >= 0 && within < kBlinkHalfPeriodMs ? BlinkPhase::shown : BlinkPhase::hidden;
}

bool has_blinking_cells(const Screen& screen) {
  for (const TextCell& cell : screen.cells()) {
    if (cell.foreground >= 16) {
      return true;
    }
  }
  return false;
}

RgbImage text_screen_image(const Screen& screen, const ConsoleFont& font, BlinkPhase phase) {
  RgbImage image{kTextImageWidth, kTextImageHeight, {}};
  image.pixels.resize(static_cast<std::size_t>(kTextImageWidth) * kTextImageHeight);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = screen.cells()[static_cast<std::size_t>(row * kTextColumns + column)];
      const Rgb background = kPalette[cell.background & 15];
      const Rgb foreground = kPalette[cell.foreground & 15];
      const bool hidden = cell.foreground >= 16 && phase == BlinkPhase::hidden;
      const ConsoleFont::Glyph& glyph = font.glyph(cell.character);
      for (int y = 0; y < kGlyphHeight; ++y) {
        // A hidden character is drawn as empty rows, so its cell still gets its background colour.
        const std::uint8_t bits = hidden ? 0 : glyph[static_cast<std::size_t>(y)];
        Rgb* out = &image.pixels[static_cast<std::size_t>(
            (row * kGlyphHeight + y) * kTextImageWidth + column * kGlyphWidth)];
        for (int x = 0; x < kGlyphWidth; ++x) {
          // The highest bit is the leftmost pixel.
          out[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
        }
      }
    }
  }
  return image;
}

const ConsoleFont& text_screen_font() {
  // The font is loaded once, on the first call. The exception is caught inside the initialiser, so
  // a failure also counts as done: it is reported once and not tried again.
  static const ConsoleFont font = [] {
    try {
      return embedded_console_font();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return ConsoleFont{};
    }
  }();
  return font;
}

RgbImage native_screen_image(const Screen& screen) {
  if (screen.mode() == ScreenMode::graphics) {
    return graphics_image(screen);
  }
  return text_screen_image(screen, text_screen_font(), BlinkPhase::shown);
}

}  // namespace vesk
