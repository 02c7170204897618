/*
 * Closes a game: writes the last line on the message strip, plays the signal if sound is on, and
 * polls for the answer. A win or defeat sets end_line_written before asking, because its line
 * already ends with the question. The fleet is revealed before the question, since "Y" empties the
 * grids.
 */
#include "game/end_of_game.h"

#include "display/palette.h"
#include "display/sound_effects.h"
#include "game/game_keys.h"
#include "game/messages.h"

namespace vesk {

bool win_sequence(Machine& machine, GameState& state) {
  state.end_line_written = true;
  write_win_line(machine.screen);
  if (state.sound_on) {
    play_three_note_signal(machine, state.durations);
  }
  return play_again_question(machine, state);
}

bool lose_or_quit_sequence(Machine& machine, GameState& state) {
  reveal_computer_fleet(machine.screen, state);
  // An empty quit key means a real defeat; after "Q" or Esc only the question is written.
  if (state.quit_key.empty()) {
    state.end_line_written = true;
    write_defeat_line(machine.screen);
    if (state.sound_on) {
      play_three_note_signal(machine, state.durations);
    }
  }
  return play_again_question(machine, state);
}

bool play_again_question(Machine& machine, GameState& state) {
  machine.screen.set_colour(kRed);
  show_play_again_question(machine.screen, state);
  for (;;) {
    const std::string key = read_upper_key(machine);
    if (key == "Y") {
      empty_grids(state);
      return true;
    }
    if (key == "N" || key == std::string(1, kEscape)) {
      machine.screen.clear_screen();
      return false;
    }
  }
}

}  // namespace vesk
