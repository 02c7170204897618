#pragma once
// The 80 × 25 text screen as a 640 × 400 picture: 8 × 16 pixels a cell, through the palette.

#include <cstdint>

#include "display/console_font.h"
#include "display/rgb_image.h"
#include "display/screen.h"

namespace vesk {

inline constexpr int kTextImageWidth = kTextColumns * kGlyphWidth;  // 640
inline constexpr int kTextImageHeight = kTextRows * kGlyphHeight;   // 400
inline constexpr int kBlinkHalfPeriodMs = 230;

// Cells with a foreground of 16 + n show their character only in the shown phase.
enum class BlinkPhase { shown, hidden };

// About 230 ms shown, then 230 ms hidden, counted from any fixed start.
BlinkPhase blink_phase_at(std::int64_t elapsed_ms);

bool has_blinking_cells(const Screen& screen);

RgbImage text_screen_image(const Screen& screen, const ConsoleFont& font, BlinkPhase phase);

// The text screen's font; a font without glyphs (and a line on standard error) if the
// embedded one cannot be read, so that a build fault never stops a program from ending.
const ConsoleFont& text_screen_font();

// The screen at its native size: 320 × 200 graphics, or the 640 × 400 text image.
RgbImage native_screen_image(const Screen& screen);

}  // namespace vesk
