#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "display/clock_text.h"
#include "display/headless_platform.h"
#include "display/key_buffer.h"
#include "display/machine.h"
#include "display/palette.h"
#include "display/random_generator.h"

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
  const auto path = std::filesystem::temp_directory_path() / "vesk-headless-snapshot.png";
  ASSERT_TRUE(platform.save_snapshot(path));
  EXPECT_EQ(read_png(path), text);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace vesk
