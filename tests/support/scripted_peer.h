#pragma once
// The other side of the line for tests: a link port that speaks the two-player wire format on
// the headless platform's virtual clock. It sends lines from a script, or plays as an
// automatic opponent with its own fleet, answering truthfully; it can hang up at a chosen
// point. What it sends reaches the program through an input queue at the line's pace.

#include <array>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/link_port.h"
#include "link/transport/input_queue.h"

namespace vesk::testing {

// A fleet by squares: ship letters, 0 for water.
using Fleet = std::array<char, 100>;
// A fleet drawn as ten rows "A".."J" of ten columns, "." for water: {"P........C", ...}.
Fleet fleet_from_rows(const std::array<std::string_view, 10>& rows);
// The squares of a fleet that hold ships, or water, in index order.
std::vector<int> ship_squares(const Fleet& fleet);
std::vector<int> water_squares(const Fleet& fleet);

// When the automatic opponent says "AGAIN" after a game.
enum class AgainChoice { at_once, after_theirs, never };

struct OpponentGame {
  Fleet fleet{};
  // Its shot texts in order; after them, the lowest squares it has not fired at.
  std::vector<std::string> shots;
  // The turn (0 = its first) at which it sends "Q" instead of a shot; none: it never gives up.
  std::optional<int> quit_at_turn;
  AgainChoice again = AgainChoice::at_once;
};

// The other side played by the rules: it opens every other game, fires, answers from its own
// fleet, sends "Q" when sunk, the dump when it wins or the program gives up, and "AGAIN".
class AutomaticOpponent {
 public:
  // The last game is played again when the program plays more games than were given.
  AutomaticOpponent(bool opens_first_game, std::vector<OpponentGame> games);

  // What it says at the start of a game: "PLAY" and its first shot when it opens.
  std::vector<std::string> start_game();
  // What it says on hearing one of the program's lines.
  std::vector<std::string> hear(const std::string& line);

  int games_started() const { return games_started_; }
  int hits_made() const { return hits_made_; }
  int hits_received() const { return hits_received_; }
  // The program's answers to its shots, and the dump it read from the program, this game.
  const std::vector<std::string>& answers() const { return answers_; }
  const std::vector<std::string>& dump_read() const { return dump_read_; }

 private:
  enum class Phase { awaiting_play, awaiting_shot, awaiting_answer, reading_dump, awaiting_again };
  const OpponentGame& game() const;
  std::vector<std::string> fire();
  std::vector<std::string> game_over();
  std::vector<std::string> own_dump() const;

  bool opens_next_;
  std::vector<OpponentGame> games_;
  int games_started_ = 0;
  Phase phase_ = Phase::awaiting_play;
  Fleet grid_{};
  std::array<bool, 100> fired_at_{};
  std::size_t next_listed_shot_ = 0;
  int turn_ = 0;
  int hits_made_ = 0;
  int hits_received_ = 0;
  std::vector<std::string> answers_;
  std::vector<std::string> dump_read_;
};

// What the peer heard and did; it outlives the port, which the program destroys on closing.
struct PeerLog {
  std::vector<std::string> heard;  // the program's lines, without their CRs
  std::string sent;                // every byte put on the line for the program
  bool hung_up = false;
  bool closed = false;  // the program closed its port
};

class ScriptedPeer : public LinkPort {
 public:
  explicit ScriptedPeer(PortClock clock);

  // Each line is sent with its CR once the program has written `program_lines` lines (0: at
  // the start), before the automatic opponent answers that line.
  ScriptedPeer& send_after(int program_lines, const std::vector<std::string>& lines);
  // Bytes as they are, with no CR added.
  ScriptedPeer& send_bytes_after(int program_lines, std::string bytes);
  ScriptedPeer& send_at(double at_ms, const std::vector<std::string>& lines);
  ScriptedPeer& send_bytes_at(double at_ms, std::string bytes);
  // Drops the carrier: what was sent before stays readable, nothing more arrives.
  ScriptedPeer& hang_up_after(int program_lines);
  ScriptedPeer& hang_up_at(double at_ms);
  // Runs `action` at the first pump at or after `at_ms` of virtual time (checks while the
  // program waits for the line, or a window closed there).
  ScriptedPeer& at_time(double at_ms, std::function<void()> action);
  // Runs `action` as soon as the program has written `program_lines` lines, before the peer
  // answers the last of them.
  ScriptedPeer& when_heard(int program_lines, std::function<void()> action);
  ScriptedPeer& play_as(std::shared_ptr<AutomaticOpponent> opponent);

  std::shared_ptr<const PeerLog> log() const { return log_; }
  // Empties the log of what was heard and sent (a long run's log would grow without end); the
  // count of the program's lines that `send_after` and `when_heard` go by runs on.
  void clear_log() {
    log_->heard.clear();
    log_->sent.clear();
  }

  void service() override;
  void write(std::string_view bytes) override;
  std::size_t waiting() override;
  std::string take(std::size_t count) override;
  bool carrier_dropped() override { return queue_.carrier_dropped(); }
  bool line_lost() override { return queue_.line_lost(); }
  CallDirection call_direction() const override { return CallDirection::unknown; }
  bool escape_needs_guard_time() const override { return false; }
  std::string_view status() const override { return {}; }
  void close() override { log_->closed = true; }

 private:
  struct Event {
    std::optional<int> after_lines;
    double at_ms = 0;
    std::string bytes;
    bool hang_up = false;
    std::function<void()> action;
    bool done = false;
  };
  ScriptedPeer& add(Event event);
  void begin();
  void run_event(std::size_t index);
  void run_events_after_lines(int program_lines);
  void run_due_events();
  void send(std::string_view bytes);
  void send_lines(const std::vector<std::string>& lines);
  void hear_line(const std::string& line);

  PortClock clock_;
  InputQueue queue_;
  std::deque<Event> events_;  // actions may add events while others run
  std::shared_ptr<AutomaticOpponent> opponent_;
  std::shared_ptr<PeerLog> log_ = std::make_shared<PeerLog>();
  std::string partial_line_;
  int lines_heard_ = 0;
  // The earliest time among the timed events not yet run.
  double next_due_ms_ = std::numeric_limits<double>::infinity();
  bool begun_ = false;
};

}  // namespace vesk::testing
