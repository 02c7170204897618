#pragma once

#include "display/machine.h"
#include "game/game_state.h"

namespace vesk {

// The solo game's whole run over the given state. Returns the exit status.
int run_vesksolo(Machine& machine, GameState& state);
int run_vesksolo(Machine& machine);

}  // namespace vesk
