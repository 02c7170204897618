// Drawing speed of the screen operations, each as a fraction of one 60 Hz frame.
#include <benchmark/benchmark.h>

#include "bench/frame_fraction.h"
#include "display/glyphs.h"
#include "display/screen.h"

namespace vesk {
namespace {

// These benchmarks draw over and over on one graphics-mode Screen to time area painting, glyph
// drawing, and stroke strings with lines. Each starts a FrameFraction before its loop and reports
// it afterwards, so the frame_fraction counter covers the whole loop averaged per iteration.
// DoNotOptimize on the pixel data keeps the compiler from dropping the drawing.
void full_screen_paint(benchmark::State& state) {
  const FrameFraction frame;
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  int colour = 1;
  for (auto _ : state) {
    screen.set_colour(colour);
    screen.paint_area(1, 1);
    // Cycles through 1 to 15 and skips 0: 14 gives 15, and 15 gives 1.
    colour = colour % 15 + 1;
    benchmark::DoNotOptimize(screen.pixels().data());
  }
  frame.report(state);
}
BENCHMARK(full_screen_paint);

void whole_glyph_table(benchmark::State& state) {
  const FrameFraction frame;
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  screen.set_colour(15);
  for (auto _ : state) {
    int left = 0;
    int top = 0;
    for (const Glyph& glyph : glyph_table()) {
      draw_glyph(screen, glyph, left, top);
      left += 20;
      // Cells are 20 pixels wide, so a row holds 16 glyphs, at 0 to 300.
      if (left > 300) {
        left = 0;
        top += 20;
      }
    }
    benchmark::DoNotOptimize(screen.pixels().data());
  }
  frame.report(state);
}
BENCHMARK(whole_glyph_table);

// About what a whole battle screen issues: several hundred stroke strings and lines.
void screen_of_strokes_and_lines(benchmark::State& state) {
  const FrameFraction frame;
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  screen.set_colour(11);
  for (auto _ : state) {
    for (int index = 0; index < 400; ++index) {
      const int x = (index * 37) % 300;
      const int y = (index * 53) % 190;
      screen.draw_shape(x, y, "U6 R4 L4 D3 R2 L2 D3 R4");
      // Ends at the start point mirrored through the screen's centre: (37, 53) goes to (282, 146).
      screen.draw_line(x, y, 319 - x, 199 - y);
    }
    benchmark::DoNotOptimize(screen.pixels().data());
  }
  frame.report(state);
}
BENCHMARK(screen_of_strokes_and_lines);

}  // namespace
}  // namespace vesk
