#pragma once
// The computer hides its fleet: random start squares, the direction from the last digit of
// the clock's seconds, attempts that do not fit or overlap thrown away.

#include "display/machine.h"
#include "game/game_state.h"

namespace vesk {

// Fills the (empty) computer's grid with C, B, S, D and P.
void place_computer_fleet(Machine& machine, GameState& state);

}  // namespace vesk
