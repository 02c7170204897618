#pragma once
// Keys as the game phases read them: polled, upper-cased, with the sound switch.

#include <string>

#include "display/machine.h"
#include "game/game_state.h"

namespace vesk {

inline constexpr char kEscape = 27;

bool is_quit_key(const std::string& key);
bool is_row_letter(const std::string& key);     // "A".."J"
bool is_column_digit(const std::string& key);   // "0".."9"

// The next key, upper-cased; "" when none is waiting.
std::string read_upper_key(Machine& machine);

// "S": flips the sound flag and redraws the key panel's sound word.
void toggle_sound(Machine& machine, GameState& state);

}  // namespace vesk
