/*
 * Places four ships and then the single-square P by trial: each attempt for a ship draws a start
 * square, takes a direction from the clock and lets try_place accept or refuse it. Letters already
 * on the grid block later ships, and attempts go on without limit until one succeeds.
 */
#include "opponent/computer_fleet.h"

#include "opponent/computer_targeting.h"

namespace vesk {
namespace {

// Whether a ship lies along a row for the last clock digit d, per class C, B, S, D.
bool lies_along_row(int ship_class, int digit) {
  switch (ship_class) {
    case 0:
      return digit >= 2;
    case 1:
      return digit >= 7;
    case 2:
      return digit <= 2;
    default:
      return digit <= 7;
  }
}

bool try_place(GameState& state, int ship_class, int start, bool along_row) {
  const int length = kShipClasses[ship_class].length;
  const int step = along_row ? 1 : 10;
  // Length 4 may start at column 6 at the latest along a row, or at square 69 down a column (69,
  // 79, 89, 99).
  const bool fits = along_row ? start % 10 <= 10 - length : start <= 99 - 10 * (length - 1);
  if (!fits) {
    return false;
  }
  // Every square is checked before any is written, so a refused attempt leaves no trace.
  for (int part = 0; part < length; ++part) {
    if (state.computer_grid[start + step * part] != kOpenWater) {
      return false;
    }
  }
  for (int part = 0; part < length; ++part) {
    state.computer_grid[start + step * part] =
        static_cast<CellCode>(kShipClasses[ship_class].letter);
  }
  return true;
}

}  // namespace

void place_computer_fleet(Machine& machine, GameState& state) {
  for (int ship_class = 0; ship_class < 4; ++ship_class) {
    for (;;) {
      const int start = draw_random_square(machine);
      // Read after the draw, which waits for a new second: "12:34:57" gives 7, laying class 1
      // along a row and class 2 down a column.
      const int digit = machine.clock_text().back() - '0';
      if (try_place(state, ship_class, start, lies_along_row(ship_class, digit))) {
        break;
      }
    }
  }
  for (;;) {
    const int square = draw_random_square(machine);
    if (state.computer_grid[square] == kOpenWater) {
      state.computer_grid[square] = 'P';
      return;
    }
  }
}

}  // namespace vesk
