#pragma once
// A shot resolved on the grid it lands on: the cell, the counters, the marks and the sounds.

#include "display/machine.h"
#include "game/game_state.h"

namespace vesk {

// The player's shot at the computer's grid; true when it was the player's fifteenth hit.
bool resolve_player_shot(Machine& machine, GameState& state, int square);
// The computer's shot at the player's grid; true when it was the computer's fifteenth hit.
bool resolve_computer_shot(Machine& machine, GameState& state, int square);

// The whistle, and the explosion after it for a hit, when sound is on.
void play_shot_sounds(Machine& machine, const GameState& state, bool hit);

}  // namespace vesk
