// Writes what the page's browser tests compare against, from headless runs of the programs:
//   title.png       the launcher's title screen at 320 x 200;
//   title-tones.json the tones the launcher asks for;
//   solo.json       a whole VESKSOLO game as keys, with the screens at chosen moments and every
//                   tone asked for, the time of day fixed as the page's test hook fixes it;
//   solo-N.png      the screen once the program has read N keys and waits for the next;
//   link-port.png   VESKLINK's port question (the text screen);
//   link-no-com2.png its error screen after "2" at the port question, where COM2 does not exist.
// Usage: render_web_references FOLDER
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "display/errors.h"
#include "display/headless/headless_platform.h"
#include "display/stepped_clock.h"
#include "game/game_state.h"
#include "game/vesksolo.h"
#include "launcher/launcher.h"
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
      !vesk::write_link_screens(folder)) {
    std::fprintf(stderr, "the references could not be written in %s\n", folder.c_str());
    return 1;
  }
  std::printf("%s\n", folder.c_str());
  return 0;
}
