#pragma once
// Where the picture goes in the window, and how it is scaled: the "sharp bilinear" recipe.
//
// The screen (320 × 200 graphics, or the 640 × 400 text image) is shown at 4:3, as on a CRT:
// each pixel 1.2 times as tall as wide, 200 lines shown as 240. Scaling straight to that
// size by nearest neighbour would make some rows one output pixel thicker than others, and
// linear filtering alone blurs. So the source is first enlarged by a whole factor (nearest
// neighbour: every pixel becomes factor × factor), then that is filtered linearly to the
// target rectangle, so only the edges between pixels are soft, evenly on every row.
//
// The target is the largest 4:3 rectangle that fits the output, centred on black; the factor
// is the largest whole number at which the enlarged source still fits inside the target.
// All sizes are output pixels (on a HiDPI display, the renderer's size, not the window's).
//
// Worked examples, graphics source 320 × 200:
//   1280 × 960  -> target 1280 × 960 at (0, 0);    factor min(1280/320, 960/200) = min(4, 4.8)
//                  = 4, so 1280 × 800, then linearly to 1280 × 960 (each row 4.8 pixels tall).
//   1920 × 1080 -> target 1440 × 1080 at (240, 0); factor min(4.5, 5.4) = 4, 1280 × 800.
//   800 × 600   -> target 800 × 600 at (0, 0);     factor min(2.5, 3) = 2, 640 × 400.
//   2560 × 1440 -> target 1920 × 1440 at (320, 0); factor min(6, 7.2) = 6, 1920 × 1200.
//   1000 × 600  -> target 800 × 600 at (100, 0);   factor 2.
//   320 × 240   -> target 320 × 240 at (0, 0);     factor 1 (linear only, 200 rows to 240).
// Text source 640 × 400 at 1280 × 960: factor min(2, 2.4) = 2, 1280 × 800, then to 1280 × 960.
// Below the source size (640 × 400 text in a 320 × 240 window) the factor stays 1 and the
// linear step shrinks.

namespace vesk {

inline constexpr int kMinimumWindowWidth = 320;
inline constexpr int kMinimumWindowHeight = 240;
inline constexpr int kDefaultWindowWidth = 1280;
inline constexpr int kDefaultWindowHeight = 960;

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

struct Presentation {
  PixelRect target;      // the 4:3 picture inside the output
  int factor = 1;        // the whole-number enlargement by nearest neighbour
  int scaled_width = 0;  // source size times the factor
  int scaled_height = 0;
  bool operator==(const Presentation&) const = default;
};

// `largest_texture` caps the enlarged source at what the renderer can hold.
Presentation presentation_for(int output_width, int output_height, int source_width,
                              int source_height, int largest_texture = 16384);

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// 1280 × 960 when it fits in the space available, else the largest 4:3 size that does, but
// never below 320 × 240.
WindowSize default_window_size(int available_width, int available_height);

}  // namespace vesk
