/*
 * Turns class letters, key pairs and grid squares into indices and screen points, and sets a
 * GameState back between games. A fresh start takes both empty_grids and reset_for_new_game, as
 * neither does the other's work.
 */
#include "game/game_state.h"

#include <cmath>

namespace vesk {
namespace {

// One row of the slanted fleet board: x0 belongs to column 0, and each further column adds `step`
// whole pixels plus the fraction `skew`.
struct FleetRow {
  int y;
  int x0;
  int step;
  float skew;
};

constexpr FleetRow kFleetRows[10] = {
    {113, 102, 12, 0.3F}, {119, 98, 13, 0.3F}, {125, 93, 14, 0.6F}, {131, 88, 15, 0.8F},
    {137, 83, 16, 1.0F},  {143, 79, 17, 1.1F}, {150, 73, 18, 1.5F}, {158, 67, 19, 2.0F},
    {166, 61, 20, 2.5F},  {175, 53, 21, 3.4F},
};

}  // namespace

int ship_class_index(char letter) {
  for (int index = 0; index < static_cast<int>(kShipClasses.size()); ++index) {
    if (kShipClasses[index].letter == letter) {
      return index;
    }
  }
  return -1;
}

int square_index(char letter, char digit) {
  return (digit - '0') + (letter * 10 - 650);
}

ScreenPoint target_board_point(int row, int column) {
  return {108 + 11 * column, 20 + 9 * row};
}

// Row 9, column 3 gives x = 53 + 21 * 3 + floor(10.2) = 126, y = 175. Multiplying the skew instead
// of summing it can round differently and shift a point by a pixel.
ScreenPoint fleet_board_point(int row, int column) {
  const FleetRow& line = kFleetRows[row];
  // The skew is summed column by column in single precision, as the table was first built.
  float skew_sum = 0.0F;
  for (int step = 0; step < column; ++step) {
    skew_sum += line.skew;
  }
  return {line.x0 + line.step * column + static_cast<int>(std::floor(skew_sum)), line.y};
}

void reset_for_new_game(GameState& state) {
  state.ship_hit_counters = {};
  state.computer_hits_total = 0;
  state.computer_shot_index = 0;
  state.peg_offsets = {};
  state.player_hits_total = 0;
  state.player_shot_index = 0;
  state.sound_on = true;
  state.end_line_written = false;
  state.quit_key.clear();
  state.ship_being_placed = 0;
  state.ships = {};
  state.durations = SoundDurations{};
}

void empty_grids(GameState& state) {
  state.player_grid.fill(kOpenWater);
  state.computer_grid.fill(kOpenWater);
}

}  // namespace vesk
