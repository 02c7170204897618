/*
 * Runs solo games in a loop inside the error trap, with one GameState carried from game to game.
 * Each game resets that state, loads the picture tables, asks for the level, places the player's
 * fleet and then enters the battle. There the sides alternate strictly, a hit earning no extra
 * shot, until a win, a loss or a quit. The closing sequence's result travels back up to decide
 * whether another game starts.
 */
#include "game/vesksolo.h"

#include "display/error_trap.h"
#include "display/palette.h"
#include "display/sound_effects.h"
#include "game/battle_screen.h"
#include "game/battle_start.h"
#include "game/end_of_game.h"
#include "game/fleet_placement.h"
#include "game/game_keys.h"
#include "game/messages.h"
#include "game/player_turn.h"
#include "game/ship_data.h"
#include "game/ship_pictures.h"
#include "game/shot_resolution.h"
#include "opponent/computer_fleet.h"
#include "opponent/computer_targeting.h"

namespace vesk {
namespace {

// A square of the computer's grid fired at before holds character 254, hit or miss.
bool fired_at_in_solo_game(CellCode cell) {
  return cell == kFiredAt;
}
constexpr ShotRefusal kSoloShotRefusal{fired_at_in_solo_game, false};

// The skill-level question: a digit, or "" for "Q" and Esc.
std::string read_skill_level(Machine& machine) {
  // Other keys are ignored and the wait goes on, so a non-empty result is a usable digit.
  for (;;) {
    std::string key = read_upper_key(machine);
    if (is_quit_key(key)) {
      return {};
    }
    if (is_column_digit(key)) {
      return key;
    }
  }
}

// From the battle screen's fleet redraw to the last shot; true for another game.
bool play_battle(Machine& machine, GameState& state) {
  Screen& screen = machine.screen;
  show_battle_start(machine, state);
  write_moving_into_position(screen, kRed);
  place_computer_fleet(machine, state);
  write_moving_into_position(screen, kBlue);

  Side turn = state.opening_side;
  // The other side is stored before the first shot, so the switch is made however this battle
  // ends.
  state.opening_side = turn == Side::computer ? Side::player : Side::computer;
  for (;;) {
    if (turn == Side::computer) {
      show_turn_sign(screen, Turn::computer);
      const int square = choose_computer_shot(machine, state);
      if (resolve_computer_shot(machine, state, square)) {
        return lose_or_quit_sequence(machine, state);
      }
      turn = Side::player;
    } else {
      // A false result means the player quit, which shares the closing sequence with a loss.
      if (!read_player_shot(machine, state, kSoloShotRefusal)) {
        return lose_or_quit_sequence(machine, state);
      }
      if (resolve_player_shot(machine, state, state.player_shot_index)) {
        return win_sequence(machine, state);
      }
      turn = Side::computer;
    }
  }
}

// One game from the skill-level question on; true for another game.
bool play_one_game(Machine& machine, GameState& state) {
  Screen& screen = machine.screen;
  reset_for_new_game(state);
  machine.play_music("MB");
  // A missing or short data file throws here, before the level question appears.
  state.picture_tables = read_ship_data();
  draw_skill_level_box(screen);
  const std::string level = read_skill_level(machine);
  // Quitting at this question only clears the screen; later quits go through the closing sequence.
  if (level.empty()) {
    screen.clear_screen();
    return false;
  }
  state.skill_level = level[0];
  // Level "0" allows 5 misses and level "3" allows 35.
  state.miss_allowance = 10 * (level[0] - '0') + 5;
  draw_battle_screen_background(screen, state, KeyPanel::with_level);
  complete_battle_screen(screen, state);
  if (!place_player_fleet(machine, state)) {
    return lose_or_quit_sequence(machine, state);
  }
  return play_battle(machine, state);
}

}  // namespace

int run_vesksolo(Machine& machine, GameState& state) {
  return run_with_error_trap(machine, [&] {
    // The mode and the background fill are set once, ahead of the loop, and not again for each
    // game.
    machine.set_screen_mode(7);
    machine.screen.set_colour(kLightBlue);
    machine.screen.paint_area(1, 1);
    while (play_one_game(machine, state)) {
    }
    return 0;
  });
}

int run_vesksolo(Machine& machine) {
  GameState state;
  return run_vesksolo(machine, state);
}

}  // namespace vesk
