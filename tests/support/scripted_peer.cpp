/*
 * Plays the other end of the link inside the program's own calls to the port, with no thread of
 * its own. Written bytes are gathered into CR-ended lines; each finished line is logged and
 * counted, runs the scripted events set for that count, then goes to the opponent's state machine,
 * whose replies enter the input queue. Timed events run only from service(). The first call of
 * service(), write(), waiting() or take() starts the script and the opponent's first game, so
 * play_as() has to come before it. After a hang-up, new bytes are dropped in both directions.
 */
#include "tests/support/scripted_peer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "tests/support/grid_dumps.h"

namespace vesk::testing {
namespace {

// The ships cover 5 + 4 + 3 + 2 + 1 squares, so the fifteenth hit ends a game, whichever side
// makes it.
constexpr int kFleetSquares = 15;

// The marks 'H' and 'M' that hear() writes into the grid are not ship letters, so a second shot at
// a square already hit is answered as a miss.
bool is_ship_letter(char cell) {
  return cell != 0 && std::string_view("CBSDP").find(cell) != std::string_view::npos;
}

// The program sends well-formed shots only; anything else counts as no square.
std::optional<int> square_of(const std::string& shot) {
  char* end = nullptr;
  const long square = std::strtol(shot.c_str(), &end, 10);
  // strtol skips leading blanks and stops at the first non-digit: " 42 " gives 42, "Q" consumes
  // nothing and gives no square, "100" is out of range.
  if (end == shot.c_str() || square < 0 || square > 99) {
    return std::nullopt;
  }
  return static_cast<int>(square);
}

void append(std::vector<std::string>& lines, std::vector<std::string> more) {
  lines.insert(lines.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
}

}  // namespace

Fleet fleet_from_rows(const std::array<std::string_view, 10>& rows) {
  Fleet fleet{};
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10 && column < static_cast<int>(rows[row].size()); ++column) {
      const char cell = rows[row][column];
      fleet[10 * row + column] = cell == '.' ? '\0' : cell;
    }
  }
  return fleet;
}

std::vector<int> ship_squares(const Fleet& fleet) {
  std::vector<int> squares;
  for (int square = 0; square < 100; ++square) {
    if (is_ship_letter(fleet[square])) {
      squares.push_back(square);
    }
  }
  return squares;
}

std::vector<int> water_squares(const Fleet& fleet) {
  std::vector<int> squares;
  for (int square = 0; square < 100; ++square) {
    if (fleet[square] == 0) {
      squares.push_back(square);
    }
  }
  return squares;
}

AutomaticOpponent::AutomaticOpponent(bool opens_first_game, std::vector<OpponentGame> games)
    : opens_next_(opens_first_game), games_(std::move(games)) {}

const OpponentGame& AutomaticOpponent::game() const {
  // The list must hold at least one game. With two games, the fifth start gives index 4, cut to 1,
  // so the second game is played again.
  const auto index = static_cast<std::size_t>(std::max(games_started_ - 1, 0));
  return games_[std::min(index, games_.size() - 1)];
}

std::vector<std::string> AutomaticOpponent::start_game() {
  // Counted first, because game() picks the fleet and the shots by this number.
  ++games_started_;
  grid_ = game().fleet;
  fired_at_ = {};
  next_listed_shot_ = 0;
  turn_ = 0;
  hits_made_ = 0;
  hits_received_ = 0;
  answers_.clear();
  dump_read_.clear();
  const bool opens = opens_next_;
  opens_next_ = !opens_next_;
  if (!opens) {
    phase_ = Phase::awaiting_play;
    return {};
  }
  std::vector<std::string> lines{"PLAY"};
  append(lines, fire());
  return lines;
}

std::vector<std::string> AutomaticOpponent::fire() {
  const int turn = turn_++;
  // An unset quit_at_turn equals no number, so such a game is never given up.
  if (game().quit_at_turn == turn) {
    phase_ = Phase::reading_dump;
    return {"Q"};
  }
  std::string shot;
  if (next_listed_shot_ < game().shots.size()) {
    shot = game().shots[next_listed_shot_++];
  } else {
    const auto first_free = std::find(fired_at_.begin(), fired_at_.end(), false);
    shot = " ";  // appended: GCC 12 at -O3 warns falsely on " " + text
    shot += std::to_string(first_free - fired_at_.begin());
    shot += ' ';
  }
  // Listed shots are marked too, so that the fallback skips them: after " 0 " and " 2 " it fires
  // at 1, then 3. A listed text that names no square is still sent but marks nothing.
  if (const auto square = square_of(shot)) {
    fired_at_[*square] = true;
  }
  phase_ = Phase::awaiting_answer;
  return {shot};
}

std::vector<std::string> AutomaticOpponent::own_dump() const {
  return dump_lines(grid_);
}

std::vector<std::string> AutomaticOpponent::game_over() {
  phase_ = Phase::awaiting_again;
  if (game().again == AgainChoice::at_once) {
    return {"AGAIN"};
  }
  return {};
}

std::vector<std::string> AutomaticOpponent::hear(const std::string& line) {
  std::vector<std::string> lines;
  switch (phase_) {
    case Phase::awaiting_play:
      if (line == "PLAY") {
        phase_ = Phase::awaiting_shot;
      }
      break;
    case Phase::awaiting_shot: {
      if (line.empty()) {
        break;
      }
      if (line == "Q") {
        lines = own_dump();
        append(lines, game_over());
        break;
      }
      const auto square = square_of(line);
      if (square && is_ship_letter(grid_[*square])) {
        lines.emplace_back(1, grid_[*square]);
        grid_[*square] = 'H';
        // The letter goes out before the "Q", and a sunk fleet fires no more: the next lines heard
        // are the program's dump.
        if (++hits_received_ == kFleetSquares) {
          lines.emplace_back("Q");
          phase_ = Phase::reading_dump;
          break;
        }
      } else {
        // Water, a square shot at before and a text that names no square all get "M"; only fresh
        // water is marked, so an earlier 'H' stays in the dump.
        lines.emplace_back("M");
        if (square && grid_[*square] == 0) {
          grid_[*square] = 'M';
        }
      }
      append(lines, fire());
      break;
    }
    case Phase::awaiting_answer:
      if (line.empty()) {
        break;
      }
      answers_.push_back(line);
      // Set before the hits are counted, since game_over() moves on to awaiting_again after the
      // fifteenth. Any answer other than "M" counts as a hit.
      phase_ = Phase::awaiting_shot;
      if (line != "M" && ++hits_made_ == kFleetSquares) {
        lines = own_dump();
        append(lines, game_over());
      }
      break;
    case Phase::reading_dump:
      dump_read_.push_back(line);
      // Blank lines count here, unlike in the shot and answer phases.
      if (dump_read_.size() == kDumpLines) {
        lines = game_over();
      }
      break;
    case Phase::awaiting_again:
      if (line != "AGAIN" || game().again == AgainChoice::never) {
        break;
      }
      // Read before start_game(), which moves game() on to the next entry. With at_once,
      // game_over() has already said "AGAIN", so it is not said twice.
      if (game().again == AgainChoice::after_theirs) {
        lines.emplace_back("AGAIN");
      }
      append(lines, start_game());
      break;
  }
  return lines;
}

ScriptedPeer::ScriptedPeer(PortClock clock) : clock_(std::move(clock)) {}

ScriptedPeer& ScriptedPeer::add(Event event) {
  if (!event.after_lines) {
    next_due_ms_ = std::min(next_due_ms_, event.at_ms);
  }
  events_.push_back(std::move(event));
  return *this;
}

ScriptedPeer& ScriptedPeer::send_after(int program_lines, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line + '\r';
  }
  return send_bytes_after(program_lines, std::move(bytes));
}

ScriptedPeer& ScriptedPeer::send_bytes_after(int program_lines, std::string bytes) {
  Event event;
  event.after_lines = program_lines;
  event.bytes = std::move(bytes);
  return add(std::move(event));
}

ScriptedPeer& ScriptedPeer::send_at(double at_ms, const std::vector<std::string>& lines) {
  Event event;
  event.at_ms = at_ms;
  for (const std::string& line : lines) {
    event.bytes += line + '\r';
  }
  return add(std::move(event));
}

ScriptedPeer& ScriptedPeer::send_bytes_at(double at_ms, std::string bytes) {
  Event event;
  event.at_ms = at_ms;
  event.bytes = std::move(bytes);
  return add(std::move(event));
}

ScriptedPeer& ScriptedPeer::hang_up_after(int program_lines) {
  Event event;
  event.after_lines = program_lines;
  event.hang_up = true;
  return add(std::move(event));
}

ScriptedPeer& ScriptedPeer::hang_up_at(double at_ms) {
  Event event;
  event.at_ms = at_ms;
  event.hang_up = true;
  return add(std::move(event));
}

ScriptedPeer& ScriptedPeer::at_time(double at_ms, std::function<void()> action) {
  Event event;
  event.at_ms = at_ms;
  event.action = std::move(action);
  return add(std::move(event));
}

ScriptedPeer& ScriptedPeer::when_heard(int program_lines, std::function<void()> action) {
  Event event;
  event.after_lines = program_lines;
  event.action = std::move(action);
  return add(std::move(event));
}

ScriptedPeer& ScriptedPeer::play_as(std::shared_ptr<AutomaticOpponent> opponent) {
  opponent_ = std::move(opponent);
  return *this;
}

void ScriptedPeer::begin() {
  if (begun_) {
    return;
  }
  // Set before anything runs, so that an action that calls the port again does not start the game
  // twice. Lines scripted for count 0 go out ahead of the opponent's "PLAY".
  begun_ = true;
  run_events_after_lines(0);
  if (opponent_) {
    send_lines(opponent_->start_game());
  }
}

void ScriptedPeer::run_event(std::size_t index) {
  Event& event = events_[index];
  // Marked first, so that an action that re-enters the port cannot run the same event again. The
  // bytes go before the hang-up, since send() drops everything after it.
  event.done = true;
  send(event.bytes);
  if (event.hang_up && !log_->hung_up) {
    log_->hung_up = true;
    queue_.mark_carrier_drop();
  }
  if (event.action) {
    const auto action = event.action;
    action();
  }
}

void ScriptedPeer::run_events_after_lines(int program_lines) {
  // The size is read on each round, so an event that an action adds for this same count still runs
  // in this pass. One added for a count already passed never runs.
  for (std::size_t index = 0; index < events_.size(); ++index) {
    if (!events_[index].done && events_[index].after_lines == program_lines) {
      run_event(index);
    }
  }
}

void ScriptedPeer::run_due_events() {
  const double now = clock_.elapsed_ms();
  // Every pump comes here: most find nothing due and leave at once.
  if (now < next_due_ms_) {
    return;
  }
  // Due events run in the order they were added, not by time: with events at 30 and then 20 ms,
  // both due at 40, the one at 30 goes first.
  for (std::size_t index = 0; index < events_.size(); ++index) {
    const Event& event = events_[index];
    if (!event.done && !event.after_lines && event.at_ms <= now) {
      run_event(index);
    }
  }
  next_due_ms_ = std::numeric_limits<double>::infinity();
  for (const Event& event : events_) {
    if (!event.done && !event.after_lines) {
      next_due_ms_ = std::min(next_due_ms_, event.at_ms);
    }
  }
}

void ScriptedPeer::send(std::string_view bytes) {
  if (bytes.empty() || log_->hung_up) {
    return;
  }
  log_->sent += bytes;
  queue_.receive(bytes, clock_.elapsed_ms());
}

void ScriptedPeer::send_lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    send(line + '\r');
  }
}

void ScriptedPeer::hear_line(const std::string& line) {
  log_->heard.push_back(line);
  // hang_up_after(3) takes effect here, so the opponent never hears the third line.
  run_events_after_lines(++lines_heard_);
  if (opponent_ && !log_->hung_up) {
    send_lines(opponent_->hear(line));
  }
}

void ScriptedPeer::service() {
  begin();
  run_due_events();
}

void ScriptedPeer::write(std::string_view bytes) {
  begin();
  for (char byte : bytes) {
    // Checked for every byte, because a line's own events may hang up halfway through a write.
    if (log_->hung_up) {
      return;  // nothing reaches a side that has hung up
    }
    if (byte == '\r') {
      // The partial line is emptied before the line is handled, so a write from within an action
      // starts a new line.
      hear_line(std::exchange(partial_line_, {}));
    } else {
      partial_line_ += byte;
    }
  }
}

std::size_t ScriptedPeer::waiting() {
  begin();
  return queue_.waiting(clock_.elapsed_ms());
}

std::string ScriptedPeer::take(std::size_t count) {
  begin();
  return queue_.take(count, clock_.elapsed_ms());
}

}  // namespace vesk::testing
