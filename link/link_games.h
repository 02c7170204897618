#pragma once
// Game after game over the line, from the first game's start to the program's end.

#include "display/machine.h"
#include "link/link_line.h"
#include "link/link_state.h"

namespace vesk {

// Returns the exit status.
int play_link_games(Machine& machine, LinkState& state, LinkLine& line);

}  // namespace vesk
