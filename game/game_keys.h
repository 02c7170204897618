#pragma once
// Keys as the game phases read them: polled, upper-cased, with the sound switch.

#include <functional>
#include <string>

#include "display/machine.h"
#include "game/board_labels.h"
#include "game/game_state.h"

namespace vesk {

inline constexpr char kEscape = 27;

bool is_quit_key(const std::string& key);
bool is_row_letter(const std::string& key);    // "A".."J"
bool is_column_digit(const std::string& key);  // "0".."9"

// The next key, upper-cased; "" when none is waiting.
std::string read_upper_key(Machine& machine);

// "S": flips the sound flag and redraws the key panel's sound word.
void toggle_sound(Machine& machine, GameState& state);

// One key of a move: polls until `accepts` takes a key, whose label on `board` then turns red
// (red even right after "S" redrew the sound word in another colour). "S" toggles the sound
// and is then offered to `accepts` like any key. Returns "" after "Q" or Esc, which becomes
// the state's quit key.
std::string read_move_key(Machine& machine, GameState& state, Board board,
                          const std::function<bool(const std::string&)>& accepts);

}  // namespace vesk
