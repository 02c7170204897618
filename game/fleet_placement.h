#pragma once
// The player hides the five ships, two keys each: a column digit then a row letter puts a
// ship down that column, a row letter then a column digit along that row.

#include <string>

#include "display/machine.h"
#include "game/game_state.h"

namespace vesk {

// True when all five ships are placed; false when "Q" or Esc ended the placement (the key is
// then the state's quit key).
bool place_player_fleet(Machine& machine, GameState& state);

// Whether `second` completes a ship of the class whose first key was `first`, by the rules of
// character codes: not of the first key's kind, within the class's bounds, a digit or A..J.
bool accepts_second_key(int ship_class, const std::string& first, const std::string& second);

// Places class `ship_class` from `start` in the player's grid and draws it; false (with the
// placement counter stepped back) when it would overlap a ship already there.
bool place_one_ship(Screen& screen, GameState& state, int ship_class, int start, bool along_row);

}  // namespace vesk
