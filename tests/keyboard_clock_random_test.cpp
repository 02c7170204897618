#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "display/clock_text.h"
#include "display/headless/headless_platform.h"
#include "display/key_buffer.h"
#include "display/machine.h"
#include "display/palette.h"
#include "display/random_generator.h"
#include "tests/support/temporary_folder.h"

namespace vesk {
namespace {

TEST(KeyBuffer, HoldsFifteenKeysOldestFirstAndDropsTheRest) {
  KeyBuffer buffer;
  for (int key = 0; key < 20; ++key) {
    const bool kept = buffer.push(std::string(1, static_cast<char>('a' + key)));
    EXPECT_EQ(kept, key < 15) << key;
  }
  EXPECT_EQ(buffer.pop(), "a");
  std::string last;
  for (std::string key = buffer.pop(); !key.empty(); key = buffer.pop()) {
    last = key;
  }
  EXPECT_EQ(last, "o");
  EXPECT_EQ(buffer.pop(), "");
}

TEST(KeyTexts, UpperCasingLeavesAllButLettersAlone) {
  EXPECT_EQ(to_upper("a"), "A");
  EXPECT_EQ(to_upper("z9q"), "Z9Q");
  EXPECT_EQ(to_upper("\x1b"), "\x1b");
  const std::string arrow = extended_key(72);
  ASSERT_EQ(arrow.size(), 2U);
  EXPECT_EQ(arrow[0], '\0');
  EXPECT_EQ(arrow[1], 72);
  EXPECT_EQ(to_upper(arrow), arrow);
}

TEST(KeyTexts, ReadKeyReturnsNothingAtOnceWhenNoKeyWaits) {
  HeadlessPlatform platform;
  platform.pause(50).type("a");
  Machine machine(platform);
  int empty_polls = 0;
  std::string key;
  while ((key = machine.read_key()).empty()) {
    ++empty_polls;
  }
  EXPECT_EQ(key, "a");
  EXPECT_GE(empty_polls, 40);
  EXPECT_THROW(machine.read_key(), ScriptEnded);
}

TEST(ClockText, RoundsTheSecondsAtTheHundredths) {
  struct Case {
    TimeOfDay time;
    const char* text;
  };
  for (const Case& c : {Case{{10, 35, 27, 49}, "10:35:27"}, Case{{10, 35, 27, 50}, "10:35:28"},
                        Case{{10, 35, 59, 70}, "10:36:00"}, Case{{23, 59, 59, 99}, "00:00:00"},
                        Case{{0, 0, 0, 0}, "00:00:00"}, Case{{9, 5, 3, 0}, "09:05:03"}}) {
    EXPECT_EQ(clock_text(c.time), c.text);
  }
}

TEST(ClockText, ComesFromTheVirtualClockAndMovesAsItIsRead) {
  HeadlessPlatform platform;
  platform.set_time_of_day({10, 35, 27, 40});
  Machine machine(platform);
  EXPECT_EQ(machine.clock_text(), "10:35:27");
  // A loop that only reads the clock ends: each read moves virtual time on.
  int reads = 1;
  while (machine.clock_text() == "10:35:27") {
    ++reads;
  }
  EXPECT_GT(reads, 50);
  EXPECT_LT(reads, 200);
}

TEST(RandomGenerator, SameSeedSameSequence) {
  for (double seed : {3527.0, 0.0, -32000.0, 31999.0}) {
    RandomGenerator first;
    RandomGenerator second;
    first.seed(seed);
    second.seed(seed);
    for (int draw = 0; draw < 100; ++draw) {
      EXPECT_EQ(first.next_value(), second.next_value()) << seed;
    }
  }
  RandomGenerator one;
  RandomGenerator other;
  one.seed(1234);
  other.seed(1235);
  EXPECT_NE(one.next_value(), other.next_value());
}

TEST(RandomGenerator, ValuesLieInTheHalfOpenUnitRange) {
  RandomGenerator generator;
  generator.seed(42);
  double sum = 0;
  for (int draw = 0; draw < 100000; ++draw) {
    const float value = generator.next_value();
    ASSERT_GE(value, 0.0F);
    ASSERT_LT(value, 1.0F);
    sum += value;
  }
  EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

TEST(RandomGenerator, UnseededFollowsTheSplitmixReferenceSequence) {
  // The top 24 bits of the first outputs of splitmix64 started from state 0.
  RandomGenerator generator;
  for (std::uint64_t output : {0xE220A8397B1DCDAFULL, 0x6E789E6AA1B965F4ULL, 0x06C45D188009454FULL,
                               0xF88BB8A8724C81ECULL}) {
    EXPECT_EQ(generator.next_value(), static_cast<float>(output >> 40) / 16777216.0F);
  }
}

TEST(RandomGenerator, ValuesCarryAllTwentyFourMantissaBits) {
  RandomGenerator generator;
  generator.seed(3527);
  std::uint32_t ever_set = 0;
  std::uint32_t ever_clear = 0;
  bool small_value_seen = false;
  for (int draw = 0; draw < 10000; ++draw) {
    const float value = generator.next_value();
    const float scaled = value * 16777216.0F;
    ASSERT_EQ(scaled, std::floor(scaled)) << value;  // a multiple of 2^-24
    const auto bits = static_cast<std::uint32_t>(scaled);
    ever_set |= bits;
    ever_clear |= ~bits;
    small_value_seen = small_value_seen || value < 1.0F / 256;
  }
  EXPECT_EQ(ever_set & 0xFFFFFFU, 0xFFFFFFU);
  EXPECT_EQ(ever_clear & 0xFFFFFFU, 0xFFFFFFU);
  EXPECT_TRUE(small_value_seen);
}

TEST(RandomGenerator, SeedingMixesIntoTheStateInsteadOfReplacingIt) {
  // One number seeded into generators with different pasts gives different sequences.
  RandomGenerator fresh;
  RandomGenerator used;
  used.next_value();
  fresh.seed(3527);
  used.seed(3527);
  EXPECT_NE(fresh.next_value(), used.next_value());
  // Seeding twice with one number neither cancels out nor repeats the first seeding.
  RandomGenerator unseeded;
  RandomGenerator once;
  RandomGenerator twice;
  once.seed(-12345);
  twice.seed(-12345);
  twice.seed(-12345);
  const float unseeded_value = unseeded.next_value();
  const float once_value = once.next_value();
  const float twice_value = twice.next_value();
  EXPECT_NE(twice_value, unseeded_value);
  EXPECT_NE(twice_value, once_value);
  // Equal numbers are one seed, however they are written.
  RandomGenerator plus_zero;
  RandomGenerator minus_zero;
  plus_zero.seed(0.0);
  minus_zero.seed(-0.0);
  EXPECT_EQ(plus_zero.next_value(), minus_zero.next_value());
}

TEST(RandomGenerator, FirstValueAfterASeedIsNoSimpleFunctionOfIt) {
  // New generators seeded with every number the draw loop can give: their first values spread
  // evenly, and neighbouring seeds' values are unrelated (mean distance 1/3 when independent).
  std::array<int, 100> counts{};
  double distance_sum = 0;
  float previous = 0;
  constexpr int kSeeds = 64000;
  for (int number = -32000; number < 32000; ++number) {
    RandomGenerator generator;
    generator.seed(number);
    const float value = generator.next_value();
    ++counts[static_cast<std::size_t>(value * 100)];
    if (number > -32000) {
      distance_sum += std::fabs(value - previous);
    }
    previous = value;
  }
  double chi_square = 0;
  for (int count : counts) {
    chi_square += (count - kSeeds / 100.0) * (count - kSeeds / 100.0) / (kSeeds / 100.0);
  }
  EXPECT_LT(chi_square, 160.0);  // 99 degrees of freedom
  EXPECT_NEAR(distance_sum / (kSeeds - 1), 1.0 / 3, 0.01);
}

TEST(RandomGenerator, ReseedingFromItsOwnCutOutputFallsIntoNoShortCycle) {
  // The computer's draw loop: draw r, seed with floor(r * 64000) - 32000, again and again.
  // Were the seed the whole state, this would walk a fixed map on 64 000 points and soon
  // repeat a cycle of a few hundred; mixed into a larger state, it keeps finding new numbers
  // as a random choice does (about 61 000 distinct ones in 200 000 rounds).
  RandomGenerator generator;
  generator.seed(3527);
  std::vector<bool> seen(64000);
  int distinct = 0;
  for (int round = 0; round < 200000; ++round) {
    const double number = std::floor(generator.next_value() * 64000.0F) - 32000.0F;
    const auto index = static_cast<std::size_t>(number + 32000);
    if (!seen[index]) {
      seen[index] = true;
      ++distinct;
    }
    generator.seed(number);
  }
  EXPECT_GT(distinct, 60000);
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

TEST(HeadlessSnapshot, ShowsEitherScreenAtItsNativeSize) {
  HeadlessPlatform platform;
  Machine machine(platform);
  machine.set_screen_mode(7);
  machine.screen.set_colour(14);
  machine.screen.plot_point(3, 4);
  const RgbImage graphics = platform.snapshot();
  ASSERT_EQ(graphics.width, 320);
  ASSERT_EQ(graphics.height, 200);
  EXPECT_EQ(graphics.at(3, 4), kPalette[14]);
  machine.set_screen_mode(0);
  machine.screen.print_text("A", false);
  const RgbImage text = platform.snapshot();
  EXPECT_EQ(text.width, 640);
  EXPECT_EQ(text.height, 400);
  const testing::TemporaryFolder folder("vesk-headless-snapshot");
  const auto path = folder / "snapshot.png";
  ASSERT_TRUE(platform.save_snapshot(path));
  EXPECT_EQ(read_png(path), text);
}

}  // namespace
}  // namespace vesk
