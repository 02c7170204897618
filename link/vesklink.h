#pragma once

#include "display/machine.h"
#include "link/link_state.h"

namespace vesk {

// The two-player program's whole run: the set-up, then game after game over the line, all
// under its one error trap. Returns the exit status.
int run_vesklink(Machine& machine, LinkState& state);
int run_vesklink(Machine& machine);

}  // namespace vesk
