// Long runs, headless: solo games from random key scripts, and two-player games against the
// scripted peer's automatic opponent, game after game within each run. Only what holds whatever
// the keys is checked: no error, every game ends, the queues and texts stay within their bounds;
// the sanitizer build adds that nothing leaks.
//
// The default is a short run. By hand, longer ones:
//   VESK_SOAK_GAMES=1000 bin/vesk_tests --gtest_filter='Soak.Solo*'
//   VESK_SOAK_GAMES=100 bin/vesk_tests --gtest_filter='Soak.Link*'
// VESK_SOAK_GAMES sets the number of games, VESK_SOAK_SEED the first run's seed (each run of
// five games has the next seed). A failure names its run's seed: VESK_SOAK_SEED=<seed>
// VESK_SOAK_GAMES=5 plays that run alone. With VESK_SOAK_GAMES set, the resident memory after
// the first run and after the last is printed; tools/soak-memory runs both long forms for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "display/key_buffer.h"
#include "link/link_line.h"
#include "tests/support/link_run.h"
#include "tests/support/solo_run.h"

namespace vesk {
namespace {

using testing::AgainChoice;
using testing::AutomaticOpponent;
using testing::Fleet;
using testing::LinkEnding;
using testing::LinkRun;
using testing::OpponentGame;
using testing::SoloRun;

constexpr int kGamesPerRun = 5;
constexpr int kDefaultSoloGames = 40;
constexpr int kDefaultLinkGames = 20;
constexpr std::uint32_t kDefaultSeed = 1;
constexpr char kEscapeKey = 27;

std::optional<long> environment_number(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') {
    return std::nullopt;
  }
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (*end != '\0' || number < 0) {
    ADD_FAILURE() << name << " is not a whole number: " << text;
    return std::nullopt;
  }
  return number;
}

int games_to_play(int default_games) {
  return static_cast<int>(environment_number("VESK_SOAK_GAMES").value_or(default_games));
}

std::uint32_t first_seed() {
  return static_cast<std::uint32_t>(environment_number("VESK_SOAK_SEED").value_or(kDefaultSeed));
}

bool reporting_memory() {
  return environment_number("VESK_SOAK_GAMES").has_value();
}

// This process's resident memory in KiB, from /proc/self/status; 0 where it cannot be read.
long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}

// Tones queued and not yet finished: what the background queue holds now.
std::size_t tones_in_flight(const HeadlessPlatform& platform) {
  const auto& tones = platform.tones();
  return static_cast<std::size_t>(
      std::count_if(tones.begin(), tones.end(), [&platform](const RecordedTone& tone) {
        return tone.starts_at_ms + tone.duration_ticks * kTickMs > platform.now_ms();
      }));
}

// Runs `play_run(seed, games)` for every run of the soak; with VESK_SOAK_GAMES set, reports
// the resident memory after the first run, halfway and at the end.
template <typename PlayRun>
void soak(const char* kind, int games, PlayRun play_run) {
  const std::uint32_t seed = first_seed();
  long after_first_run_kib = 0;
  long halfway_kib = 0;
  int played = 0;
  for (int run = 0; played < games && !::testing::Test::HasFatalFailure(); ++run) {
    const int games_in_run = std::min(kGamesPerRun, games - played);
    const std::uint32_t run_seed = seed + static_cast<std::uint32_t>(run);
    SCOPED_TRACE(::testing::Message()
                 << "VESK_SOAK_SEED=" << run_seed << " VESK_SOAK_GAMES=" << games_in_run);
    play_run(run_seed, games_in_run);
    const bool before_half = 2 * played < games;
    played += games_in_run;
    if (run == 0) {
      after_first_run_kib = resident_kib();
    }
    if (before_half && 2 * played >= games) {
      halfway_kib = resident_kib();
    }
  }
  if (reporting_memory()) {
    const long at_end_kib = resident_kib();
    std::printf(
        "%s soak: %d games; resident memory after the first %d games %ld KiB, after %d "
        "games %ld KiB, at the end %ld KiB\n",
        kind, played, std::min(kGamesPerRun, played), after_first_run_kib, (played + 1) / 2,
        halfway_kib, at_end_kib);
    ::testing::Test::RecordProperty("resident_kib_after_first_run",
                                    static_cast<int>(after_first_run_kib));
    ::testing::Test::RecordProperty("resident_kib_halfway", static_cast<int>(halfway_kib));
    ::testing::Test::RecordProperty("resident_kib_at_end", static_cast<int>(at_end_kib));
  }
}

// --- The keys of random games: mostly legal moves, with stray, repeated and refused keys. ---

struct ShipPlacement {
  int start = 0;
  bool along_row = false;
};

class RandomKeys {
 public:
  explicit RandomKeys(std::uint32_t seed) : generator_(seed) {}

  bool chance(double probability) { return std::bernoulli_distribution(probability)(generator_); }
  int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(generator_); }

  // A key that neither a move, nor the level or play-again question takes: letters past J
  // (never Q, Y, N or S), signs, control keys, extended keys, a code page 437 letter. "S"
  // comes too: it switches the sound wherever a move is read, and nothing else.
  std::string stray() {
    static const std::vector<std::string> strays = [] {
      std::vector<std::string> keys = {"K", "x",  "Z",  "!",  "\x82", "\x01",
                                       " ", "\r", "\b", "\t", "S"};
      for (int scan_code : {72, 80, 59, 83, 16}) {
        keys.push_back(extended_key(scan_code));
      }
      return keys;
    }();
    return strays[static_cast<std::size_t>(below(static_cast<int>(strays.size())))];
  }
  // A few strays, now and then.
  void add_strays(std::vector<std::string>& keys, double probability) {
    while (chance(probability)) {
      keys.push_back(stray());
    }
  }
  // A row letter in either case.
  std::string row_key(int row) {
    return std::string(1, static_cast<char>((chance(0.2) ? 'a' : 'A') + row));
  }
  static std::string column_key(int column) {
    return std::string(1, static_cast<char>('0' + column));
  }

  // A fleet that fits, each ship along a row or down a column.
  std::array<ShipPlacement, 5> fleet() {
    std::array<bool, 100> taken{};
    std::array<ShipPlacement, 5> placements{};
    for (int ship = 0; ship < 5; ++ship) {
      const int length = kShipClasses[ship].length;
      for (;;) {
        const bool along_row = chance(0.5);
        const int row = below(along_row ? 10 : 11 - length);
        const int column = below(along_row ? 11 - length : 10);
        const int start = 10 * row + column;
        const int step = along_row ? 1 : 10;
        bool fits = true;
        for (int part = 0; part < length; ++part) {
          fits = fits && !taken[start + step * part];
        }
        if (!fits) {
          continue;
        }
        for (int part = 0; part < length; ++part) {
          taken[start + step * part] = true;
        }
        placements[ship] = {start, along_row};
        break;
      }
    }
    return placements;
  }

  // The keys that place `placements`, with mistakes the placement refuses: strays, a second key
  // of the same kind, a second key where the ship would not fit, and a place that overlaps a
  // ship already placed.
  std::vector<std::string> placement_keys(const std::array<ShipPlacement, 5>& placements) {
    std::vector<std::string> keys;
    for (int ship = 0; ship < 5; ++ship) {
      const int length = kShipClasses[ship].length;
      const ShipPlacement& placement = placements[ship];
      const int row = placement.start / 10;
      const int column = placement.start % 10;
      if (ship > 0 && chance(0.2)) {
        add_overlapping_place(keys, placements[below(ship)].start, length);
      }
      add_strays(keys, 0.2);
      if (placement.along_row) {
        keys.push_back(row_key(row));
        add_refused_second_key(keys, ship, true);
        keys.push_back(column_key(column));
      } else {
        keys.push_back(column_key(column));
        add_refused_second_key(keys, ship, false);
        keys.push_back(row_key(row));
      }
    }
    return keys;
  }

  // Every square once in random order, aimed at `ships` with a chance drawn for the game:
  // ship squares come first with that chance at each shot.
  std::vector<int> shot_order(const std::vector<int>& ships) {
    std::vector<int> hits = ships;
    std::vector<int> misses;
    for (int square = 0; square < 100; ++square) {
      if (std::find(ships.begin(), ships.end(), square) == ships.end()) {
        misses.push_back(square);
      }
    }
    std::shuffle(hits.begin(), hits.end(), generator_);
    std::shuffle(misses.begin(), misses.end(), generator_);
    const double aim = std::uniform_real_distribution<double>(0.0, 1.0)(generator_);
    std::vector<int> order;
    while (!hits.empty() || !misses.empty()) {
      std::vector<int>& from = misses.empty() || (!hits.empty() && chance(aim)) ? hits : misses;
      order.push_back(from.back());
      from.pop_back();
    }
    return order;
  }

  // The shots in `squares`, with strays, refused repeats and an extra row letter (which the
  // column key ignores, so the shot lands in the first letter's row); then every square in
  // order, so that the game ends whatever the shots before did.
  std::vector<std::string> shot_keys(const std::vector<int>& squares) {
    std::vector<std::string> keys;
    for (std::size_t shot = 0; shot < squares.size(); ++shot) {
      add_strays(keys, 0.1);
      const int square = squares[shot];
      keys.push_back(row_key(square / 10));
      if (chance(0.05)) {
        keys.push_back(row_key(below(10)));
      }
      add_strays(keys, 0.05);
      keys.push_back(column_key(square % 10));
      if (shot > 0 && chance(0.05)) {
        const int again = squares[static_cast<std::size_t>(below(static_cast<int>(shot)))];
        keys.push_back(row_key(again / 10));
        keys.push_back(column_key(again % 10));
      }
    }
    for (int square = 0; square < 100; ++square) {
      keys.push_back(row_key(square / 10));
      keys.push_back(column_key(square % 10));
    }
    return keys;
  }

  // Puts `key` somewhere among `keys`.
  void insert_somewhere(std::vector<std::string>& keys, std::string key) {
    keys.insert(keys.begin() + below(static_cast<int>(keys.size()) + 1), std::move(key));
  }

  std::mt19937& generator() { return generator_; }

 private:
  void add_refused_second_key(std::vector<std::string>& keys, int ship, bool along_row) {
    if (!chance(0.15)) {
      return;
    }
    const int length = kShipClasses[ship].length;
    if (ship < 4 && chance(0.5)) {
      // Past the last start column or row for this ship.
      const int beyond = 11 - length + below(length - 1);
      keys.push_back(along_row ? column_key(beyond) : row_key(beyond));
    } else {
      keys.push_back(along_row ? row_key(below(10)) : column_key(below(10)));
    }
  }

  void add_overlapping_place(std::vector<std::string>& keys, int taken_square, int length) {
    const int row = taken_square / 10;
    const int column = taken_square % 10;
    if (column <= 10 - length) {
      keys.push_back(row_key(row));
      keys.push_back(column_key(column));
    } else if (row <= 10 - length) {
      keys.push_back(column_key(column));
      keys.push_back(row_key(row));
    }
  }

  std::mt19937 generator_;
};

void press_all(HeadlessPlatform& platform, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    platform.press(key);
  }
}

// --- VESKSOLO ---

// One run: `games` games with "Y" between them and "N" after the last, some given up on. Each
// game's keys are written as it starts, its shots once the computer has placed its fleet.
class SoloSoakRun {
 public:
  SoloSoakRun(std::uint32_t seed, int games) : random_(seed), games_(games) {}

  void play() {
    start_game(0);
    run_.run();
    EXPECT_EQ(run_.status, 0);
    EXPECT_FALSE(run_.script_ended);
    EXPECT_EQ(run_.platform.last_words(), "");
    EXPECT_EQ(games_ended_, games_);
  }

 private:
  void start_game(int game) {
    std::vector<std::string> keys;
    random_.add_strays(keys, 0.3);
    keys.push_back(RandomKeys::column_key(random_.below(10)));
    std::vector<std::string> placement = random_.placement_keys(random_.fleet());
    // Now and then the player gives up while placing, with "Q" or Esc.
    if (random_.chance(0.05)) {
      random_.insert_somewhere(placement, random_.chance(0.5) ? "q" : std::string(1, kEscapeKey));
    }
    keys.insert(keys.end(), placement.begin(), placement.end());
    press_all(run_.platform, keys);
    // The first key read after the placement is the first shot's (or the question's).
    run_.platform.then([this, game] { fire(game); });
  }

  void fire(int game) {
    std::vector<std::string> shots =
        random_.shot_keys(random_.shot_order(run_.computer_ship_squares()));
    // "Q" only: an Esc could reach the question after the game's end and answer "N" there.
    if (random_.chance(0.05)) {
      random_.insert_somewhere(shots, "Q");
    }
    press_all(run_.platform, shots);
    run_.at_this_point([this, game] { check_game_ended(game); });
    std::vector<std::string> answer;
    random_.add_strays(answer, 0.3);
    answer.emplace_back(game + 1 < games_ ? "y" : "N");
    press_all(run_.platform, answer);
    if (game + 1 < games_) {
      run_.platform.then([this, game] { start_game(game + 1); });
    }
  }

  void check_game_ended(int game) {
    const GameState& state = run_.state;
    EXPECT_TRUE(state.player_hits_total == kFleetSquares ||
                state.computer_hits_total == kFleetSquares || !state.quit_key.empty())
        << "game " << game << " had not ended";
    EXPECT_LE(state.quit_key.size(), 1U);
    EXPECT_LE(tones_in_flight(run_.platform), HeadlessPlatform::kToneQueueLength);
    run_.platform.clear_tones();
    ++games_ended_;
  }

  RandomKeys random_;
  SoloRun run_;
  int games_;
  int games_ended_ = 0;
};

TEST(Soak, SoloGamesFromRandomKeysAllEndWithoutError) {
  soak("VESKSOLO", games_to_play(kDefaultSoloGames),
       [](std::uint32_t seed, int games) { SoloSoakRun(seed, games).play(); });
}

// --- VESKLINK against the automatic opponent ---

Fleet fleet_of(const std::array<ShipPlacement, 5>& placements) {
  Fleet fleet{};
  for (int ship = 0; ship < 5; ++ship) {
    const int step = placements[ship].along_row ? 1 : 10;
    for (int part = 0; part < kShipClasses[ship].length; ++part) {
      fleet[placements[ship].start + step * part] = kShipClasses[ship].letter;
    }
  }
  return fleet;
}

// The opponent's game: its own random fleet, every square in random order as shot texts of
// several forms that all name the same square, sometimes giving up partway.
OpponentGame random_opponent_game(RandomKeys& random) {
  OpponentGame game;
  game.fleet = fleet_of(random.fleet());
  std::vector<int> squares(100);
  std::iota(squares.begin(), squares.end(), 0);
  std::shuffle(squares.begin(), squares.end(), random.generator());
  for (int square : squares) {
    const std::string digits = std::to_string(square);
    const std::string forms[] = {" " + digits + " ", digits, "   " + digits, digits + ".2",
                                 "0" + digits};
    game.shots.push_back(forms[random.below(5)]);
  }
  if (random.chance(0.1)) {
    game.quit_at_turn = random.below(40);
  }
  game.again = random.chance(0.5) ? AgainChoice::at_once : AgainChoice::after_theirs;
  return game;
}

void play_link_run(std::uint32_t seed, int games) {
  RandomKeys random(seed);
  const int opening_flag = random.below(2);
  LinkRun run(opening_flag);
  run.platform.set_time_limit(games * 3 * 3600 * 1000.0);
  std::vector<OpponentGame> opponent_games;
  opponent_games.reserve(static_cast<std::size_t>(games));
  for (int game = 0; game < games; ++game) {
    opponent_games.push_back(random_opponent_game(random));
  }
  const auto opponent = std::make_shared<AutomaticOpponent>(opening_flag == 0, opponent_games);
  run.peer->play_as(opponent);
  int games_ended = 0;

  for (int game = 0; game < games; ++game) {
    press_all(run.platform, random.placement_keys(random.fleet()));
    std::vector<std::string> shots = random.shot_keys(random.shot_order(
        testing::ship_squares(opponent_games[static_cast<std::size_t>(game)].fleet)));
    if (random.chance(0.05)) {
      random.insert_somewhere(shots, "q");
    }
    press_all(run.platform, shots);
    run.at_this_point([&run, &games_ended, &opponent, game] {
      const GameState& state = run.state.game;
      EXPECT_TRUE(state.player_hits_total == kFleetSquares ||
                  state.computer_hits_total == kFleetSquares || state.quit_key == "Q")
          << "game " << game << " had not ended";
      // Both sides counted the same hits.
      EXPECT_EQ(opponent->hits_received(), state.player_hits_total);
      EXPECT_EQ(opponent->hits_made(), state.computer_hits_total);
      EXPECT_LE(run.state.received_message.size(), kItemLength);
      EXPECT_LE(tones_in_flight(run.platform), HeadlessPlatform::kToneQueueLength);
      run.platform.clear_tones();
      run.platform.clear_line_record();
      run.peer->clear_log();
      ++games_ended;
    });
    // Only "Y" and "N" answer the question; Esc there is a stray too.
    std::vector<std::string> answer;
    random.add_strays(answer, 0.3);
    if (random.chance(0.2)) {
      answer.emplace_back(1, kEscapeKey);
    }
    answer.emplace_back(game + 1 < games ? "y" : "n");
    press_all(run.platform, answer);
  }

  run.run();

  EXPECT_EQ(run.ending, LinkEnding::returned);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.platform.last_words(), "");
  EXPECT_EQ(games_ended, games);
  EXPECT_EQ(opponent->games_started(), games);
  EXPECT_TRUE(run.peer_log->closed);
}

TEST(Soak, LinkGamesAgainstTheAutomaticOpponentAllEndWithoutError) {
  soak("VESKLINK", games_to_play(kDefaultLinkGames), play_link_run);
}

}  // namespace
}  // namespace vesk
