/*
 * Asks for a row and then a column until they name a square the refusal accepts. An empty key at
 * either step ends the attempt and leaves the stored shot index as it was.
 */
#include "game/player_turn.h"

#include "game/board_labels.h"
#include "game/game_keys.h"
#include "game/messages.h"

namespace vesk {

bool read_player_shot(Machine& machine, GameState& state, const ShotRefusal& refusal) {
  show_turn_sign(machine.screen, Turn::player);
  for (;;) {
    const std::string row = read_move_key(machine, state, Board::target, is_row_letter);
    if (row.empty()) {
      return false;
    }
    const std::string column = read_move_key(machine, state, Board::target, is_column_digit);
    if (column.empty()) {
      return false;
    }
    const int square = square_index(row[0], column[0]);
    // A refused square discards both keys, so the next pass starts again from the row letter.
    if (refusal.fired_at(state.computer_grid[square])) {
      draw_board_labels(machine.screen, Board::target);
      if (refusal.shows_turn_sign_again) {
        show_turn_sign(machine.screen, Turn::player);
      }
      continue;
    }
    state.player_shot_index = square;
    return true;
  }
}

}  // namespace vesk
