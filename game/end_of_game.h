#pragma once
// The end of a game: the win, defeat and quit sequences and the play-again question.

#include "display/machine.h"
#include "game/game_state.h"

namespace vesk {

// Each returns true for another game ("Y", with both grids emptied) and false for the end of
// the program ("N" or Esc, with the screen cleared).
bool win_sequence(Machine& machine, GameState& state);
// The computer's fifteenth hit, or "Q"/Esc (the state's quit key is then set).
bool lose_or_quit_sequence(Machine& machine, GameState& state);
bool play_again_question(Machine& machine, GameState& state);

}  // namespace vesk
