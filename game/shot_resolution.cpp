/*
 * Settles a shot by reading the struck cell before overwriting it, since the ship's letter decides
 * the sounds, the peg and the counters. Sounds play before the board is marked. Each side's
 * running total decides the win, separately from the per-ship counters that steer the computer's
 * aim.
 */
#include "game/shot_resolution.h"

#include "display/palette.h"
#include "display/sound_effects.h"
#include "game/battle_screen.h"
#include "game/board_labels.h"

namespace vesk {

void play_shot_sounds(Machine& machine, const GameState& state, bool hit) {
  if (!state.sound_on) {
    return;
  }
  play_falling_whistle(machine, state.durations);
  if (hit) {
    play_explosion(machine, state.durations);
  }
}

bool resolve_player_shot(Machine& machine, GameState& state, int square) {
  const char cell = static_cast<char>(state.computer_grid[square]);
  const bool hit = ship_class_index(cell) >= 0;
  play_shot_sounds(machine, state, hit);
  if (hit) {
    add_hit_peg(machine.screen, state, cell);
    ++state.player_hits_total;
  }
  // Hit and miss leave the same value, so the ship's letter survives only in the local copy.
  state.computer_grid[square] = kFiredAt;
  mark_target_shot(machine.screen, state, square, hit);
  draw_board_labels(machine.screen, Board::target);
  return state.player_hits_total == kFleetSquares;
}

bool resolve_computer_shot(Machine& machine, GameState& state, int square) {
  const char cell = static_cast<char>(state.player_grid[square]);
  const int ship_class = ship_class_index(cell);
  if (ship_class >= 0) {
    machine.screen.set_colour(kRed);
    play_shot_sounds(machine, state, true);
    // The computer chases a ship it has hit until its counter reaches the ship's length.
    int& counter = state.ship_hit_counters[ship_class];
    ++counter;
    state.target_mode = chasing(ship_class);
    // For a ship of length 5, hits one to four keep the chase on and the fifth returns to hunting.
    // A miss leaves the mode unchanged.
    if (counter == kShipClasses[ship_class].length) {
      state.target_mode = TargetMode::hunting;
      counter = 0;
    }
    mark_fleet_shot(machine.screen, state, square, true);
    state.player_grid[square] = kHitShip;
    ++state.computer_hits_total;
    return state.computer_hits_total == kFleetSquares;
  }
  play_shot_sounds(machine, state, false);
  ++state.computer_miss_count;
  state.player_grid[square] = kFiredAt;
  mark_fleet_shot(machine.screen, state, square, false);
  return false;
}

}  // namespace vesk
