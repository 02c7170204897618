#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "display/headless/headless_platform.h"
#include "display/machine.h"
#include "opponent/computer_targeting.h"

namespace vesk {
namespace {

// One round of the draw loop is a clock read (1 ms of virtual time) and an idle pause, which
// here lasts `round_ms` - 1; the round's length sets how often the loop re-seeds in a second.
class PacedPlatform : public HeadlessPlatform {
 public:
  explicit PacedPlatform(int round_ms) : idle_pauses_(round_ms - 1) {}

  void idle() override {
    for (int pause = 0; pause < idle_pauses_; ++pause) {
      HeadlessPlatform::idle();
    }
  }

  // Moves the clock on at once, as the player's turn between two hunting turns does.
  void let_time_pass(int milliseconds) {
    const TimeOfDay now = time_now();
    const int day_hundredths = ((now.hours * 60 + now.minutes) * 60 + now.seconds) * 100 +
                               now.hundredths + milliseconds / 10;
    const int later = day_hundredths % (24 * 60 * 60 * 100);
    set_time_of_day({later / 360000, later / 6000 % 60, later / 100 % 60, later % 100});
    for (int millisecond = 0; millisecond < milliseconds % 10; ++millisecond) {
      HeadlessPlatform::idle();
    }
  }

 private:
  int idle_pauses_;
};

struct Spread {
  double lowest_share = 0;
  double highest_share = 0;
  double chi_square = 0;
};

Spread spread_of(const std::array<int, 100>& counts, int draws) {
  const double expected = draws / 100.0;
  Spread spread;
  for (int count : counts) {
    spread.chi_square += (count - expected) * (count - expected) / expected;
  }
  const auto [lowest, highest] = std::minmax_element(counts.begin(), counts.end());
  spread.lowest_share = static_cast<double>(*lowest) / draws;
  spread.highest_share = static_cast<double>(*highest) / draws;
  return spread;
}

class RandomSquareFairness : public ::testing::TestWithParam<int> {};

// Half the draws come after a gap of any length, as a hunting turn after the player's turn;
// the others follow the previous draw at once, as the redraw of a square already fired at.
TEST_P(RandomSquareFairness, EverySquareComesUpAboutOnceInAHundredDraws) {
  PacedPlatform platform(GetParam());
  platform.set_time_of_day({10, 35, 27, 0});
  Machine machine(platform);
  std::mt19937 gaps(static_cast<unsigned>(GetParam()));
  std::bernoulli_distribution after_a_gap(0.5);
  std::uniform_int_distribution<int> gap_ms(0, 59999);

  constexpr int kDraws = 20000;
  std::array<int, 100> counts{};
  for (int draw = 0; draw < kDraws; ++draw) {
    if (after_a_gap(gaps)) {
      platform.let_time_pass(gap_ms(gaps));
    }
    ++counts[static_cast<std::size_t>(draw_random_square(machine))];
  }

  // A fair draw gives 1 % each; these bounds lie over four standard deviations out, and the
  // chi-square bound (99 degrees of freedom) likewise.
  const Spread spread = spread_of(counts, kDraws);
  EXPECT_GE(spread.lowest_share, 0.007);
  EXPECT_LE(spread.highest_share, 0.013);
  EXPECT_LT(spread.chi_square, 160.0);
}

// 2 ms is the headless default, 3 ms the window's pause between clock reads.
INSTANTIATE_TEST_SUITE_P(LoopPaces, RandomSquareFairness, ::testing::Values(2, 3, 7, 16),
                         [](const ::testing::TestParamInfo<int>& pace) {
                           return "RoundOf" + std::to_string(pace.param) + "Ms";
                         });

}  // namespace
}  // namespace vesk
