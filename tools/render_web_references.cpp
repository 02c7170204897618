// Writes what the page's browser tests compare against, from headless runs of the programs:
//   title.png       the launcher's title screen at 320 x 200;
//   title-tones.json the tones the launcher asks for;
//   solo.json       a whole VESKSOLO game as keys, with the screens at chosen moments and every
//                   tone asked for, the time of day fixed as the page's test hook fixes it;
//   solo-N.png      the screen once the program has read N keys and waits for the next;
//   link-port.png   VESKLINK's port question (the text screen);
//   link-no-com2.png its error screen after "2" at the port question, where COM2 does not exist.
//   link.json       two whole VESKLINK games between a caller and an answerer, one won by each
//                   side, as each side's keys from its fleet board on ("S" first: the sound
//                   off), with the names of the screens below;
//   link-W-SIDE.png the screen of SIDE (caller or answerer) at the play-again question of the
//                   game that W (caller or answerer) wins.
// Usage: render_web_references FOLDER
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "display/errors.h"
#include "display/headless/headless_platform.h"
#include "display/stepped_clock.h"
#include "game/game_state.h"
#include "game/vesksolo.h"
#include "launcher/launcher.h"
#include "link/link_games.h"
#include "link/link_line.h"
#include "link/link_state.h"
#include "link/transport/loopback_link.h"
#include "link/vesklink.h"

namespace vesk {
namespace {

// The time of day the browser test fixes before the game, as veskaronTest.fixTimeOfDay does.
constexpr TimeOfDay kFixedStart{10, 0, 0, 0};
// The easiest level: the computer misses often, so the scripted player wins.
constexpr std::string_view kSkillLevel = "9";
constexpr std::string_view kPlacement = "A0B0C0D0E0";

// The headless platform with the page's fixed clock: the time of day moves only as it is read.
class FixedClockPlatform : public Platform {
 public:
  explicit FixedClockPlatform(HeadlessPlatform& inner) : inner_(inner), clock_(kFixedStart) {}

  void attach_screen(const Screen& screen) override { inner_.attach_screen(screen); }
  void open_display() override { inner_.open_display(); }
  bool display_open() const override { return inner_.display_open(); }
  std::string read_key() override { return inner_.read_key(); }
  TimeOfDay time_of_day() override {
    inner_.time_of_day();
    return clock_.next_read();
  }
  void idle() override { inner_.idle(); }
  void queue_tone(int frequency_hz, float duration_ticks) override {
    inner_.queue_tone(frequency_hz, duration_ticks);
  }
  void wait_for_tones() override { inner_.wait_for_tones(); }
  [[noreturn]] void start_program(std::string_view name) override {
    inner_.start_program(name);
    std::abort();  // the inner platform's start_program never returns
  }
  void show_last_words(const Screen& screen) override { inner_.show_last_words(screen); }
  void show_status(std::string_view message) override { inner_.show_status(message); }
  double elapsed_ms() override { return inner_.elapsed_ms(); }

 protected:
  std::unique_ptr<LinkPort> make_link_port(int number) override {
    throw ProgramError(kDeviceUnavailable, "NO LINK PORT " + std::to_string(number));
  }

 private:
  HeadlessPlatform& inner_;
  SteppedClock clock_;
};

std::string square_keys(int square) {
  return {static_cast<char>('A' + square / 10), static_cast<char>('0' + square % 10)};
}

std::string tones_json(const std::vector<RecordedTone>& tones) {
  std::string json = "[";
  for (const RecordedTone& tone : tones) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "%s[%d, %.17g]", json.size() > 1 ? ", " : "",
                  tone.frequency_hz, static_cast<double>(tone.duration_ticks));
    json += entry;
  }
  return json + "]";
}

bool write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path);
  file << text << "\n";
  return static_cast<bool>(file);
}

bool write_title(const std::filesystem::path& folder) {
  HeadlessPlatform platform;
  Machine machine(platform);
  bool written = false;
  platform.then([&] { written = platform.save_snapshot(folder / "title.png"); });
  try {
    run_launcher(machine);
  } catch (const ScriptEnded&) {
  }
  return written && write_text(folder / "title-tones.json", tones_json(platform.tones()));
}

// VESKLINK without ports, as in the page where COM2 does not exist.
bool write_link_screens(const std::filesystem::path& folder) {
  HeadlessPlatform platform;
  Machine machine(platform);
  bool written = false;
  platform.then([&] { written = platform.save_snapshot(folder / "link-port.png"); }).type("2");
  const int status = run_vesklink(machine);
  return written && status == 1 && platform.save_snapshot(folder / "link-no-com2.png");
}

// The computer's fleet in this game: the run up to the first shot of the player.
std::vector<int> computer_ships() {
  HeadlessPlatform platform;
  FixedClockPlatform fixed(platform);
  Machine machine(fixed);
  GameState state;
  platform.type(kSkillLevel).type(kPlacement);
  try {
    run_vesksolo(machine, state);
  } catch (const ScriptEnded&) {
  }
  std::vector<int> ships;
  for (int square = 0; square < 100; ++square) {
    if (ship_class_index(static_cast<char>(state.computer_grid[square])) >= 0) {
      ships.push_back(square);
    }
  }
  return ships;
}

bool write_solo_game(const std::filesystem::path& folder) {
  const std::vector<int> ships = computer_ships();
  int water = 0;
  while (std::find(ships.begin(), ships.end(), water) != ships.end()) {
    ++water;
  }
  // The sound off ("S") before the last ship, so that the battle's start and the computer's
  // first turn go by silently (which keeps the run short); on again for a hit (the whistle and
  // the explosion, then the computer's turn), off for the rest: a miss, every other ship
  // square, the win, and "N" at the play-again question.
  const std::string placement(kPlacement);
  std::string keys = std::string(kSkillLevel) + placement.substr(0, 8) + "S" + placement.substr(8);
  const std::size_t placed = keys.size();
  keys += "S" + square_keys(ships[0]) + "S" + square_keys(water);
  for (std::size_t ship = 1; ship < ships.size(); ++ship) {
    keys += square_keys(ships[ship]);
  }
  const std::size_t play_again_at = keys.size();
  keys += "N";
  const std::set<std::size_t> moments = {1,          placed,      placed + 3,   placed + 4,
                                         placed + 6, placed + 14, play_again_at};

  HeadlessPlatform platform;
  FixedClockPlatform fixed(platform);
  Machine machine(fixed);
  GameState state;
  bool written = true;
  for (std::size_t index = 0; index < keys.size(); ++index) {
    platform.type(std::string_view(&keys[index], 1));
    const std::size_t taken = index + 1;
    if (moments.contains(taken)) {
      platform.then([&, taken] {
        written =
            written && platform.save_snapshot(folder / ("solo-" + std::to_string(taken) + ".png"));
      });
    }
  }
  int status = -1;
  try {
    status = run_vesksolo(machine, state);
  } catch (const ScriptEnded&) {
  }
  if (status != 0 || state.player_hits_total != 15) {
    std::fprintf(stderr, "the scripted game did not end in a win (status %d, %d hits)\n", status,
                 state.player_hits_total);
    return false;
  }
  std::string json = "{\n  \"time_of_day\": [10, 0, 0],\n  \"keys\": \"" + keys + "\",\n";
  json += "  \"moments\": [";
  for (std::size_t moment : moments) {
    json += (moment == *moments.begin() ? "" : ", ") + std::to_string(moment);
  }
  json += "],\n  \"tones\": " + tones_json(platform.tones()) + "\n}";
  return written && write_text(folder / "solo.json", json);
}

// The two sides' fleets: the caller's C A0-A4, B B0-B3, S C0-C2, D F7-F8, P J9; the
// answerer's C down column 9 from A, B along J, S along H from 5, D along G, P at A0.
constexpr std::string_view kCallerPlacement = "A0B0C0F7J9";
constexpr std::string_view kAnswererPlacement = "9AJ0H5G0A0";
const std::vector<int> kCallerShips = {0, 1, 2, 3, 4, 10, 11, 12, 13, 20, 21, 22, 57, 58, 99};
const std::vector<int> kAnswererShips = {0, 9, 19, 29, 39, 49, 60, 61, 75, 76, 77, 90, 91, 92, 93};

// `count` squares of open water in a fleet, from the bottom right up.
std::vector<int> water_of(const std::vector<int>& ships, std::size_t count) {
  std::vector<int> water;
  for (int square = 99; square >= 0 && water.size() < count; --square) {
    if (std::find(ships.begin(), ships.end(), square) == ships.end()) {
      water.push_back(square);
    }
  }
  return water;
}

// One side of a two-player game on the headless backend, from its fleet board on.
struct LinkSide {
  HeadlessPlatform platform;
  Machine machine{platform};
  LinkState state;
  std::string keys;
  bool at_question = false;

  LinkSide(int opening_flag, std::string_view placement, const std::vector<int>& shots) {
    state.opening_flag = opening_flag;
    keys = "S" + std::string(placement);
    for (int square : shots) {
      keys += square_keys(square);
    }
    // Virtual time races on while a side waits for the other's thread.
    platform.set_time_limit(24 * 3600 * 1000.0);
  }

  void run() {
    try {
      run_under_link_trap(machine, [this] {
        machine.set_screen_mode(0);
        LinkLine line(machine, platform.open_link_port(1));
        return play_link_games(machine, state, line);
      });
    } catch (const ScriptEnded&) {  // NOLINT(bugprone-empty-catch): the question was reached
    } catch (const TimeLimitReached&) {
      std::fprintf(stderr, "a side of the link game waited too long\n");
    }
  }
};

// A whole game between the caller (which opens it) and the answerer, won by `winner`: the
// winner fires at the other's ships, the loser at water in between.
bool write_link_game(const std::filesystem::path& folder, std::string_view winner,
                     std::string& json) {
  const bool caller_wins = winner == "caller";
  const std::vector<int> caller_shots =
      caller_wins ? kAnswererShips : water_of(kAnswererShips, kAnswererShips.size());
  const std::vector<int> answerer_shots =
      caller_wins ? water_of(kCallerShips, kCallerShips.size() - 1) : kCallerShips;
  LinkSide caller(kThisSideOpens, kCallerPlacement, caller_shots);
  LinkSide answerer(kOtherSideOpens, kAnswererPlacement, answerer_shots);
  auto [caller_port, answerer_port] =
      make_loopback_pair(caller.platform.clock_for_ports(), answerer.platform.clock_for_ports());
  caller.platform.attach_link_port(1, std::move(caller_port));
  answerer.platform.attach_link_port(1, std::move(answerer_port));
  bool written = true;
  const std::string prefix = "link-" + std::string(winner) + "-";
  for (const auto& named : {std::pair{&caller, "caller"}, std::pair{&answerer, "answerer"}}) {
    LinkSide* side = named.first;
    const std::string picture = prefix + named.second + ".png";
    side->platform.type(side->keys).then([&written, side, &folder, picture] {
      side->at_question = true;
      written = written && side->platform.save_snapshot(folder / picture);
    });
  }
  std::thread caller_thread([&caller] { caller.run(); });
  std::thread answerer_thread([&answerer] { answerer.run(); });
  caller_thread.join();
  answerer_thread.join();
  const int winner_hits =
      caller_wins ? caller.state.game.player_hits_total : answerer.state.game.player_hits_total;
  if (!caller.at_question || !answerer.at_question || winner_hits != 15) {
    std::fprintf(stderr, "the link game won by the %s did not reach the question\n",
                 std::string(winner).c_str());
    return false;
  }
  json += std::string(json.size() > 2 ? ",\n" : "") + "  \"" + std::string(winner) +
          "\": {\"caller\": \"" + caller.keys + "\", \"answerer\": \"" + answerer.keys +
          "\", \"caller_screen\": \"" + prefix + "caller.png\", \"answerer_screen\": \"" + prefix +
          "answerer.png\"}";
  return written;
}

bool write_link_games(const std::filesystem::path& folder) {
  std::string json = "{\n";
  const bool written =
      write_link_game(folder, "caller", json) && write_link_game(folder, "answerer", json);
  return written && write_text(folder / "link.json", json + "\n}");
}

}  // namespace
}  // namespace vesk

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_web_references FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!vesk::write_title(folder) || !vesk::write_solo_game(folder) ||
      !vesk::write_link_screens(folder) || !vesk::write_link_games(folder)) {
    std::fprintf(stderr, "the references could not be written in %s\n", folder.c_str());
    return 1;
  }
  std::printf("%s\n", folder.c_str());
  return 0;
}
