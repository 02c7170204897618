#pragma once
// How the computer chooses its shot: clock-seeded random squares while hunting, the lowest
// remaining square of a ship it has hit while chasing, and no misses once its allowance of
// misses for the level is used up.

#include "display/machine.h"
#include "game/game_state.h"

namespace vesk {

// The square index from the 4th and 5th characters of the value written as a single-precision
// text (" .7055475" gives 5, " .5" gives 0, " .05" gives 5).
int square_from_random_value(float value);

// Seeds from the clock's mmss, re-seeds from the generator until the clock's next second,
// then draws the square. Takes until the clock text changes.
int draw_random_square(Machine& machine);

// The computer's shot at the player's grid: a ship square or open water, never a square
// already fired at. Stores it as the computer's shot index.
int choose_computer_shot(Machine& machine, GameState& state);

}  // namespace vesk
