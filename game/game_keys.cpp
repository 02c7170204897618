/*
 * Polls the keyboard for the game phases and sorts keys into quit keys, row letters and column
 * digits. read_move_key tests for quitting first, then for the sound switch, then asks the
 * caller's test, so "Q" and Esc can't be taken as moves.
 */
#include "game/game_keys.h"

#include "display/key_buffer.h"
#include "display/palette.h"
#include "game/messages.h"

namespace vesk {

bool is_quit_key(const std::string& key) {
  return key == "Q" || key == std::string(1, kEscape);
}

bool is_row_letter(const std::string& key) {
  return key.size() == 1 && key[0] >= 'A' && key[0] <= 'J';
}

bool is_column_digit(const std::string& key) {
  return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}

std::string read_upper_key(Machine& machine) {
  return to_upper(machine.read_key());
}

void toggle_sound(Machine& machine, GameState& state) {
  state.sound_on = !state.sound_on;
  show_sound_switch(machine.screen, state.sound_on);
}

}  // namespace vesk

namespace vesk {

std::string read_move_key(Machine& machine, GameState& state, Board board,
                          const std::function<bool(const std::string&)>& accepts) {
  for (;;) {
    std::string key = read_upper_key(machine);
    if (is_quit_key(key)) {
      state.quit_key = key;
      return {};
    }
    if (key == "S") {
      toggle_sound(machine, state);
    }
    // An idle poll's "" reaches this test too, so `accepts` must refuse it: callers take a
    // returned "" as quitting.
    if (accepts(key)) {
      machine.screen.set_colour(kRed);
      draw_label(machine.screen, board, key[0]);
      return key;
    }
  }
}

}  // namespace vesk
