/*
 * Checks how the computer player draws random squares, picks its shots and hides its fleet, all
 * against a simulated clock. The shot tests play out each turn themselves: they ask
 * choose_computer_shot for a square, then write the result into player_grid, which the next choice
 * depends on. The fleet tests clear computer_grid, call place_computer_fleet and read the ship
 * letters back. Both grids number their squares 0 to 99 by rows, so a step of 1 goes along a row
 * and a step of 10 down a column.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "display/headless/headless_platform.h"
#include "opponent/computer_fleet.h"
#include "opponent/computer_targeting.h"

namespace vesk {
namespace {

// Digits count from the decimal point: 0.1234567 gives 2 and 3, so square 23, and 0.0256 gives 2
// and 5, so square 25. A missing third digit is not padded: 0.25 gives 5, not 50. With neither
// digit, as for 0.5, the square is 0.
TEST(RandomSquare, ComesFromTheSecondAndThirdDigitsOfTheSinglePrecisionText) {
  struct Case {
    float value;
    int square;
  };
  for (const Case& c :
       {Case{0.5F, 0}, Case{0.7055475F, 5}, Case{0.1234567F, 23}, Case{0.0256F, 25}, Case{0.25F, 5},
        Case{0.05F, 5}, Case{0.0F, 0}, Case{0.99999994F, 99}, Case{0.00123F, 1}}) {
    EXPECT_EQ(square_from_random_value(c.value), c.square) << c.value;
  }
}

// The fixed seed makes the run repeatable. Even draws would give about 200 hits per square, so one
// that is never seen points to a conversion that cannot reach it.
TEST(RandomSquare, EveryValueGivesASquareOfTheBoard) {
  RandomGenerator generator;
  generator.seed(7);
  std::set<int> seen;
  for (int draw = 0; draw < 20000; ++draw) {
    const int square = square_from_random_value(generator.next_value());
    ASSERT_GE(square, 0);
    ASSERT_LE(square, 99);
    seen.insert(square);
  }
  EXPECT_EQ(seen.size(), 100U);
  EXPECT_EQ(square_from_random_value(1.0e-6F) >= 0, true);
}

// The machine is built from the platform, so the platform has to be declared first.
struct Opponent : ::testing::Test {
  HeadlessPlatform platform;
  Machine machine{platform};
  GameState state;
  void SetUp() override { platform.set_time_of_day({10, 35, 27, 0}); }
  void place(char letter, std::initializer_list<int> squares) {
    for (int square : squares) {
      state.player_grid[square] = static_cast<CellCode>(letter);
    }
  }
};

TEST_F(Opponent, ARandomDrawWaitsForTheClocksNextSecond) {
  const std::string before = machine.clock_text();
  draw_random_square(machine);
  EXPECT_NE(machine.clock_text(), before);
  EXPECT_LE(platform.now_ms(), 1100.0);
}

// The C squares 0 to 4 lie below 42, so a plain search for the lowest ship square would take them
// first. The expected order shows that the chase keeps to the B squares.
TEST_F(Opponent, ChasesAHitShipByItsLowestSquaresWithoutWaiting) {
  // B on 42..45, hit on 44 by a random shot.
  place('B', {42, 43, 45});
  state.player_grid[44] = kHitShip;
  place('C', {0, 1, 2, 3, 4});
  state.target_mode = TargetMode::chasing_veskaron;
  const double start = platform.now_ms();
  std::vector<int> shots;
  for (int turn = 0; turn < 3; ++turn) {
    const int square = choose_computer_shot(machine, state);
    shots.push_back(square);
    // Marking the hit takes the square out of the next choice; otherwise 42 would stay the lowest
    // B square.
    state.player_grid[square] = kHitShip;
  }
  EXPECT_EQ(shots, (std::vector<int>{42, 43, 45}));
  EXPECT_EQ(platform.now_ms(), start);  // no clock was read
}

// The miss count starts at the allowance, so no further miss is due. Three ship squares and three
// turns must leave all of them hit, in whatever order the draws find them.
TEST_F(Opponent, AfterItsMissAllowanceWaterBecomesTheLowestShipSquare) {
  place('D', {57, 58});
  place('P', {99});
  state.miss_allowance = 5;
  state.computer_miss_count = 5;
  for (int turn = 0; turn < 3; ++turn) {
    const int square = choose_computer_shot(machine, state);
    EXPECT_NE(state.player_grid[square], kOpenWater);
    state.player_grid[square] = kHitShip;
  }
  EXPECT_EQ(state.player_grid[57], kHitShip);
  EXPECT_EQ(state.player_grid[58], kHitShip);
  EXPECT_EQ(state.player_grid[99], kHitShip);
}

// The multiples of 7 give 15 open squares, so five turns cannot run out of targets. The grid holds
// no ship to fall back on, hence the high allowance.
TEST_F(Opponent, NeverShootsASquareFiredAtBefore) {
  state.miss_allowance = 95;
  for (int square = 0; square < 100; ++square) {
    state.player_grid[square] = square % 7 == 0 ? kOpenWater : kFiredAt;
  }
  for (int turn = 0; turn < 5; ++turn) {
    const int square = choose_computer_shot(machine, state);
    EXPECT_EQ(square % 7, 0);
    state.player_grid[square] = kFiredAt;
  }
}

TEST_F(Opponent, HidesAWholeFleetThatFitsWithoutOverlaps) {
  for (int run = 0; run < 5; ++run) {
    state.computer_grid.fill(kOpenWater);
    place_computer_fleet(machine, state);
    for (const ShipClass& ship : kShipClasses) {
      std::vector<int> squares;
      for (int square = 0; square < 100; ++square) {
        if (state.computer_grid[square] == static_cast<CellCode>(ship.letter)) {
          squares.push_back(square);
        }
      }
      // An overlap shows up here, because a square holds one letter and the overwritten ship comes
      // out too short.
      ASSERT_EQ(static_cast<int>(squares.size()), ship.length) << ship.letter;
      // One straight run: along a row within the row, or down a column.
      const int step = squares.size() > 1 ? squares[1] - squares[0] : 1;
      ASSERT_TRUE(step == 1 || step == 10) << ship.letter;
      for (std::size_t part = 1; part < squares.size(); ++part) {
        EXPECT_EQ(squares[part] - squares[part - 1], step) << ship.letter;
      }
      // A step of 1 alone would accept a ship on 8, 9, 10, which wraps from one row into the next.
      if (step == 1) {
        EXPECT_EQ(squares.front() / 10, squares.back() / 10) << ship.letter;
      }
    }
  }
}

TEST_F(Opponent, HuntingReachesEverySquareOfTheGrid) {
  // Open water everywhere and misses allowed: 100 hunting turns fire at all 100 squares. Each
  // draw takes a second; a fair one needs about 520 draws for the whole grid and more than 1500
  // fewer than once in 30 000 runs. A draw that favours some squares redraws far more often.
  state.miss_allowance = 1000;
  // The limit is in milliseconds: 1500 draws at one second each. Passing it throws, which ends a
  // hunt that keeps redrawing.
  platform.set_time_limit(1500.0 * 1000);
  std::set<int> fired_at;
  try {
    for (int turn = 0; turn < 100; ++turn) {
      const int square = choose_computer_shot(machine, state);
      state.player_grid[square] = kFiredAt;
      fired_at.insert(square);
    }
  } catch (const TimeLimitReached&) {
    ADD_FAILURE() << "1500 draws reached only " << fired_at.size() << " squares";
  }
  EXPECT_EQ(fired_at.size(), 100U);
}

TEST_F(Opponent, HiddenFleetsLandAllOverTheGridBothWays) {
  std::set<int> squares_used;
  std::set<std::pair<char, int>> letters_and_steps;
  for (int run = 0; run < 60; ++run) {
    state.computer_grid.fill(kOpenWater);
    place_computer_fleet(machine, state);
    for (const ShipClass& ship : kShipClasses) {
      int first = -1;
      for (int square = 0; square < 100; ++square) {
        if (state.computer_grid[square] != static_cast<CellCode>(ship.letter)) {
          continue;
        }
        squares_used.insert(square);
        // Squares are visited in ascending order, so the first match is the ship's lowest. Its
        // neighbour then gives the direction: 42 and 43 record 1, 42 and 52 record 10. Later parts
        // of the ship add nothing.
        if (first < 0) {
          first = square;
        } else if (square == first + 1 || square == first + 10) {
          letters_and_steps.insert({ship.letter, square - first});
        }
      }
    }
  }
  EXPECT_EQ(squares_used.size(), 100U);
  for (char letter : {'C', 'B', 'S', 'D'}) {
    EXPECT_TRUE(letters_and_steps.count({letter, 1})) << letter << " along a row";
    EXPECT_TRUE(letters_and_steps.count({letter, 10})) << letter << " down a column";
  }
}

}  // namespace
}  // namespace vesk
