#pragma once
// The player's shot: a row letter, then a column digit; a square fired at before is refused.

#include "display/machine.h"
#include "game/game_state.h"

namespace vesk {

// Which target cells a shot may not go to again, and what a refusal shows besides the target
// board's labels redrawn in colour 11.
struct ShotRefusal {
  // True for a cell fired at before: character 254 in the solo game, "M" or "H" over the line.
  bool (*fired_at)(CellCode cell) = nullptr;
  // The two-player game also draws the turn sign again.
  bool shows_turn_sign_again = false;
};

// True with the state's player shot index set to a square whose cell in the computer's grid
// `refusal` does not refuse; false when "Q" or Esc ended the game (the key is then the
// state's quit key).
bool read_player_shot(Machine& machine, GameState& state, const ShotRefusal& refusal);

}  // namespace vesk
