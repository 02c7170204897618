#include "game/player_turn.h"

#include "game/board_labels.h"
#include "game/game_keys.h"
#include "game/messages.h"

namespace vesk {
namespace {

// Polls until a key of the wanted kind; "" after a quit key, which is stored.
template <typename IsWanted>
std::string shot_key(Machine& machine, GameState& state, IsWanted is_wanted) {
  for (;;) {
    const std::string key = read_upper_key(machine);
    if (is_quit_key(key)) {
      state.quit_key = key;
      return {};
    }
    if (key == "S") {
      toggle_sound(machine, state);
    } else if (is_wanted(key)) {
      // The echo is red even when the sound word was just redrawn in another colour.
      machine.screen.set_colour(4);
      draw_label(machine.screen, Board::target, key[0]);
      return key;
    }
  }
}

}  // namespace

bool read_player_shot(Machine& machine, GameState& state) {
  show_turn_sign(machine.screen, Turn::player);
  for (;;) {
    machine.screen.set_colour(4);
    const std::string row = shot_key(machine, state, is_row_letter);
    if (row.empty()) {
      return false;
    }
    const std::string column = shot_key(machine, state, is_column_digit);
    if (column.empty()) {
      return false;
    }
    const int square = square_index(row[0], column[0]);
    if (state.computer_grid[square] == kFiredAt) {
      draw_board_labels(machine.screen, Board::target);
      continue;
    }
    state.player_shot_index = square;
    return true;
  }
}

}  // namespace vesk
