#pragma once
// The player's shot: a row letter, then a column digit; a square fired at before is refused.

#include "display/machine.h"
#include "game/game_state.h"

namespace vesk {

// True with the state's player shot index set to a square not fired at before; false when
// "Q" or Esc ended the game (the key is then the state's quit key).
bool read_player_shot(Machine& machine, GameState& state);

}  // namespace vesk
