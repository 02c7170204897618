#include "tools/app_icon.h"

#include <stdexcept>
#include <string>

#include "display/palette.h"
#include "display/screen.h"
#include "game/game_state.h"
#include "game/ship_pictures.h"

namespace vesk {
namespace {

constexpr int kLargestDrawnSize = 64;

void fill_square(Screen& screen, int left, int top, int size, int colour) {
  screen.set_colour(colour);
  for (int y = top; y < top + size; ++y) {
    screen.draw_line(left, y, left + size - 1, y);
  }
}

// A filled shot marker, as the target board marks a hit.
void draw_hit(Screen& screen, int x, int y, float radius) {
  screen.set_colour(kLightRed);
  screen.draw_ring(x, y, radius);
  screen.paint_area(x, y);
}

// Where the ship lies at each drawn size: the legend's proportions (a whole class picture
// needs about 14 rows to close its outline, so that its fills stay inside).
struct ShipPlace {
  int size;
  int ship_class;
  PictureNumbers numbers;
};
constexpr ShipPlace kShipPlaces[] = {
    {32, kPtBoat, {6, 20, 26, 35, 0}},
    {48, kDestroyer, {9, 30, 39, 45, 0}},
    {64, kVeskaron, {6, 44, 58, 58, 0}},
};

// The smallest size has no room for a class picture: a hull and a tower in a few strokes.
void draw_small_ship(Screen& screen) {
  screen.set_colour(kCyan);
  screen.draw_shape(2, 11, "R11 G1 L9 F1 R7");
  screen.set_colour(kLightBlue);
  screen.draw_shape(6, 10, "R3");
}

// The icon drawn on the screen's top-left `size` × `size` pixels.
void draw_icon_on(Screen& screen, int size) {
  const int frame = size >= 32 ? size / 16 : 1;
  const int board = size - 2 * frame;
  const int cells = size >= 32 ? 4 : 3;
  fill_square(screen, 0, 0, size, kBlue);
  fill_square(screen, frame, frame, board, kBlack);
  screen.set_colour(kLightCyan);
  for (int line = 1; line < cells; ++line) {
    const int at = frame + line * board / cells;
    screen.draw_line(at, frame, at, frame + board - 1);
    screen.draw_line(frame, at, frame + board - 1, at);
  }
  // A hit in the second square of the second row, and the ship below it.
  const int hit = frame + board / cells + board / (2 * cells);
  draw_hit(screen, hit, hit, static_cast<float>(board) / static_cast<float>(4 * cells));
  for (const ShipPlace& place : kShipPlaces) {
    if (place.size == size) {
      draw_along_row_picture(screen, place.ship_class, place.numbers);
      return;
    }
  }
  draw_small_ship(screen);
}

}  // namespace

RgbImage draw_app_icon(int size) {
  const int drawn = size <= kLargestDrawnSize ? size : kLargestDrawnSize;
  if (size <= 0 || size % drawn != 0) {
    throw std::invalid_argument("no icon of size " + std::to_string(size));
  }
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  draw_icon_on(screen, drawn);
  const int scale = size / drawn;
  RgbImage image{size, size, {}};
  image.pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      image.pixels.push_back(kPalette[screen.pixel(x / scale, y / scale) & 15]);
    }
  }
  return image;
}

}  // namespace vesk
