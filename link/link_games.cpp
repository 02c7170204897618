#include "link/link_games.h"

#include <string>

#include "display/errors.h"
#include "display/palette.h"
#include "display/sound_effects.h"
#include "game/battle_screen.h"
#include "game/battle_start.h"
#include "game/board_labels.h"
#include "game/fleet_placement.h"
#include "game/game_keys.h"
#include "game/messages.h"
#include "game/player_turn.h"
#include "game/ship_data.h"
#include "game/ship_pictures.h"
#include "game/shot_resolution.h"
#include "link/link_messages.h"

namespace vesk {
namespace {

// Where a turn leaves the game.
enum class Outcome { play_on, loser_or_quitter, winner };

// Over the line a square fired at holds "M" or "H" in the enemy grid.
bool fired_at_over_the_line(CellCode cell) {
  return cell == kMissed || cell == kHitShip;
}
constexpr ShotRefusal kLinkShotRefusal{fired_at_over_the_line, true};

// Whatever the player typed, a side that gives up, or whose opponent gave up, holds "Q".
const std::string kQuitKey(kQuitMessage);

// The platform throws LineLost at every pump once the carrier drops, but only while the ships
// are placed: everywhere else the reads find the drop once the lines before it are read.
class CarrierWatch {
 public:
  explicit CarrierWatch(Platform& platform) : platform_(platform) { platform_.watch_carrier(true); }
  CarrierWatch(const CarrierWatch&) = delete;
  CarrierWatch& operator=(const CarrierWatch&) = delete;
  ~CarrierWatch() { platform_.watch_carrier(false); }

 private:
  Platform& platform_;
};

// The end of the program by the player's choice: the screen cleared, the modem reset, the
// port closed. A line that is already gone does not stop it.
int end_the_program(Machine& machine, LinkLine& line) {
  machine.screen.clear_screen();
  try {
    write_message(line, kModemReset);
  } catch (const ProgramError&) {
    if (!line.port().carrier_dropped()) {
      throw;
    }
  }
  machine.platform().close_link_port();
  return 0;
}

// The start of every game: a black graphics screen, the state of a new game, the data file,
// the battle screen with the short key panel.
void start_game(Machine& machine, LinkState& state) {
  machine.set_screen_mode(7);
  reset_for_new_game(state.game);
  state.received_message.clear();
  state.connect_collector.clear();
  machine.play_music("MB");
  state.game.picture_tables = read_ship_data();
  draw_battle_screen_background(machine.screen, state.game, KeyPanel::without_level);
  complete_battle_screen(machine.screen, state.game);
}

// False after "Q" or Esc.
bool place_fleet(Machine& machine, GameState& game) {
  const CarrierWatch watch(machine.platform());
  return place_player_fleet(machine, game);
}

// There is no computer fleet to place, so the strip line only flashes.
void start_battle(Machine& machine, const GameState& game) {
  show_battle_start(machine, game);
  write_moving_into_position(machine.screen, kRed);
  write_moving_into_position(machine.screen, kBlue);
}

// This side fires; the answer alone decides hit or miss, and nothing checks it.
Outcome play_this_sides_turn(Machine& machine, GameState& game, LinkLine& line) {
  if (!read_player_shot(machine, game, kLinkShotRefusal)) {
    game.quit_key = kQuitKey;
    return Outcome::loser_or_quitter;
  }
  const int square = game.player_shot_index;
  write_message(line, shot_text(square));
  const std::string answer = read_non_empty_message(line);
  // Only "M" is a miss; any other answer is a hit, with a peg only for a class letter.
  const bool hit = answer != kMissAnswer;
  play_shot_sounds(machine, game, hit);
  if (hit) {
    if (answer.size() == 1 && ship_class_index(answer.front()) >= 0) {
      add_hit_peg(machine.screen, game, answer.front());
    }
    game.computer_grid[square] = kHitShip;
    mark_target_shot(machine.screen, game, square, true);
    ++game.player_hits_total;
  } else {
    game.computer_grid[square] = kMissed;
    mark_target_shot(machine.screen, game, square, false);
  }
  draw_board_labels(machine.screen, Board::target);
  return game.player_hits_total == kFleetSquares ? Outcome::winner : Outcome::play_on;
}

[[noreturn]] void shot_out_of_range(const std::string& message) {
  throw ProgramError(kSubscriptOutOfRange, "SHOT OUT OF RANGE: " + message.substr(0, 20));
}

// The other side fires at the own grid. The answer goes out before any sound or drawing: the
// whistle holds the program for seconds, and the other side waits for it.
Outcome play_opponents_turn(Machine& machine, LinkState& state, LinkLine& line) {
  GameState& game = state.game;
  Screen& screen = machine.screen;
  show_turn_sign(screen, Turn::computer);
  state.received_message = read_non_empty_message(line);
  if (state.received_message == kQuitMessage) {
    game.quit_key = kQuitKey;
    return Outcome::winner;
  }
  // The own grid has 110 cells; 100..109, below row J, are always water.
  const double value = shot_square_value(state.received_message);
  if (!(value >= 0 && value < static_cast<double>(game.player_grid.size()))) {
    shot_out_of_range(state.received_message);
  }
  const int square = static_cast<int>(value);
  const auto cell = static_cast<char>(game.player_grid[square]);
  if (ship_class_index(cell) >= 0) {
    screen.set_colour(kRed);
    write_message(line, std::string(1, cell));
    play_shot_sounds(machine, game, true);
    mark_fleet_shot(screen, game, square, true);
    game.player_grid[square] = kHitShip;
    ++game.computer_hits_total;
    return game.computer_hits_total == kFleetSquares ? Outcome::loser_or_quitter : Outcome::play_on;
  }
  write_message(line, kMissAnswer);
  play_shot_sounds(machine, game, false);
  if (square >= 100) {
    shot_out_of_range(state.received_message);  // no fleet-board point below row J
  }
  mark_fleet_shot(screen, game, square, false);
  game.player_grid[square] = kMissed;
  return Outcome::play_on;
}

// The opening by the flag, then the turns of both sides until the game is over.
Outcome play_battle(Machine& machine, LinkState& state, LinkLine& line) {
  bool this_sides_turn = state.opening_flag == kThisSideOpens;
  if (this_sides_turn) {
    state.opening_flag = kOtherSideOpens;
    write_message(line, kPlayMessage);
  } else {
    state.opening_flag = kThisSideOpens;
    wait_for_word(line, kPlayMessage, state.received_message);
  }
  for (;;) {
    const Outcome outcome = this_sides_turn ? play_this_sides_turn(machine, state.game, line)
                                            : play_opponents_turn(machine, state, line);
    if (outcome != Outcome::play_on) {
      return outcome;
    }
    this_sides_turn = !this_sides_turn;
  }
}

// The loser or quitter: the opponent's dump shows its ships that were never hit, letter by letter
// as the lines arrive.
void lose_or_quit(Machine& machine, GameState& game, LinkLine& line) {
  write_message(line, kQuitMessage);
  machine.screen.set_colour(kYellow);
  read_grid_dump(line, game.computer_grid,
                 [&](int square) { reveal_ship_square(machine.screen, game, square); });
  if (game.quit_key == kQuitKey) {
    return;
  }
  game.end_line_written = true;
  write_defeat_line(machine.screen);
  if (game.sound_on) {
    play_three_note_signal(machine, game.durations);
  }
}

// The winner, or the side whose opponent gave up, sends its grid. The loser's "Q" is not read here:
// it is dropped while waiting for "AGAIN".
void win(Machine& machine, GameState& game, LinkLine& line) {
  write_grid_dump(line, game.player_grid);
  if (game.quit_key == kQuitKey) {
    return;
  }
  game.end_line_written = true;
  write_win_line(machine.screen);
  if (game.sound_on) {
    play_three_note_signal(machine, game.durations);
  }
}

// Only "Y" and "N" answer (in either case); Esc and "S" are ignored. True once
// both sides have said "AGAIN".
bool play_again(Machine& machine, LinkState& state, LinkLine& line) {
  machine.screen.set_colour(kRed);
  show_play_again_question(machine.screen, state.game);
  for (;;) {
    const std::string key = read_upper_key(machine);
    if (key == "Y") {
      empty_grids(state.game);
      write_message(line, kAgainMessage);
      wait_for_word(line, kAgainMessage, state.received_message);
      return true;
    }
    if (key == "N") {
      return false;
    }
  }
}

}  // namespace

int play_link_games(Machine& machine, LinkState& state, LinkLine& line) {
  for (;;) {
    start_game(machine, state);
    if (!place_fleet(machine, state.game)) {
      return end_the_program(machine, line);
    }
    start_battle(machine, state.game);
    if (play_battle(machine, state, line) == Outcome::winner) {
      win(machine, state.game, line);
    } else {
      lose_or_quit(machine, state.game, line);
    }
    if (!play_again(machine, state, line)) {
      return end_the_program(machine, line);
    }
  }
}

}  // namespace vesk
