#pragma once
// Game after game over the line, from the first game's start to the program's end: placement,
// the opening, the turns of both sides, the end of a game and the play-again question.

#include "display/machine.h"
#include "link/link_line.h"
#include "link/link_state.h"

namespace vesk {

// Returns the exit status: 0 after "Q" or Esc during placement and after "N" at the
// question (the screen cleared, "AT Z" written, the port closed). Errors leave as
// ProgramError and a lost line as LineLost, for the program's one trap to answer.
int play_link_games(Machine& machine, LinkState& state, LinkLine& line);

}  // namespace vesk
