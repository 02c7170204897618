/*
 * Plays each sound effect through a Machine on a headless platform and checks the tones that
 * platform recorded: their number, pitch, length and timing on its virtual clock. The fixture
 * switches to background music first, so tones queue up and the effects can be read back as one
 * list. The last test builds its own machine without that switch, to show a tone holding the
 * program.
 */
#include "display/sound_effects.h"

#include <gtest/gtest.h>

#include "display/errors.h"
#include "display/headless/headless_platform.h"

namespace vesk {
namespace {

struct SoundEffects : ::testing::Test {
  // Must stay declared before machine, which is constructed from it.
  HeadlessPlatform platform;
  Machine machine{platform};
  SoundDurations durations;
  void SetUp() override { machine.play_music("MB"); }
};

TEST_F(SoundEffects, FallingWhistleIs215TonesDownTo1002Hz) {
  play_falling_whistle(machine, durations);
  const auto& tones = platform.tones();
  ASSERT_EQ(tones.size(), 215U);
  // Each tone is 7 Hz below the one before: 2500 - 214 * 7 = 1002 for the last of 215.
  EXPECT_EQ(tones.front().frequency_hz, 2500);
  EXPECT_EQ(tones[1].frequency_hz, 2493);
  EXPECT_EQ(tones.back().frequency_hz, 1002);
  for (const auto& tone : tones) {
    EXPECT_FLOAT_EQ(tone.duration_ticks, 0.35F);
  }
}

TEST_F(SoundEffects, ExplosionIsThreeSweepsAndNeverZeroHz) {
  play_explosion(machine, durations);
  const auto& tones = platform.tones();
  // The sweeps fill indexes 0 to 30, 31 to 71 and 72 to 91, so the checks below look at both ends
  // of each.
  ASSERT_EQ(tones.size(), 31U + 41U + 20U);
  EXPECT_EQ(tones[0].frequency_hz, 32500);
  EXPECT_EQ(tones[30].frequency_hz, 25000);
  EXPECT_FLOAT_EQ(tones[30].duration_ticks, 0.05F);
  EXPECT_EQ(tones[31].frequency_hz, 10000);
  EXPECT_EQ(tones[71].frequency_hz, 20000);
  EXPECT_FLOAT_EQ(tones[71].duration_ticks, 0.075F);
  EXPECT_EQ(tones[72].frequency_hz, 10000);
  EXPECT_EQ(tones.back().frequency_hz, 500);
  EXPECT_FLOAT_EQ(tones.back().duration_ticks, 1.0F);
  for (const auto& tone : tones) {
    EXPECT_GE(tone.frequency_hz, 37);
  }
}

TEST_F(SoundEffects, TheTwoSignalsDiffer) {
  play_title_signal(machine);
  play_three_note_signal(machine, durations);
  const auto& tones = platform.tones();
  ASSERT_EQ(tones.size(), 6U);
  const int frequencies[] = {3000, 4000, 3000, 3000, 4000, 3000};
  const float ticks[] = {30, 35, 30, 30, 30, 35};
  for (std::size_t index = 0; index < 6; ++index) {
    EXPECT_EQ(tones[index].frequency_hz, frequencies[index]) << index;
    EXPECT_FLOAT_EQ(tones[index].duration_ticks, ticks[index]) << index;
  }
}

TEST_F(SoundEffects, ToneOutOfRangeIsTheIllegalFunctionError) {
  for (int frequency : {36, 0, 32768, -5}) {
    try {
      machine.play_tone(frequency, 1);
      // Reached only when play_tone did not throw, so an accepted bad frequency fails the test
      // instead of passing unnoticed.
      ADD_FAILURE() << frequency;
    } catch (const ProgramError& error) {
      EXPECT_EQ(error.number(), kIllegalFunction);
    }
  }
  EXPECT_THROW(machine.play_tone(440, -1), ProgramError);
  EXPECT_NO_THROW(machine.play_tone(37, 0));
  EXPECT_NO_THROW(machine.play_tone(32767, 0.05F));
}

TEST_F(SoundEffects, TheQueueHoldsThirtyTwoTonesThenThePlayerWaits) {
  play_falling_whistle(machine, durations);
  const auto& tones = platform.tones();
  // The first 32 are queued at once; each later one waits for a tone to finish.
  EXPECT_EQ(tones[31].queued_at_ms, tones[0].queued_at_ms);
  EXPECT_GT(tones[32].queued_at_ms, tones[0].queued_at_ms);
  // Tone 32 gets its place when tone 0 ends, which is the moment tone 1 starts.
  EXPECT_NEAR(tones[32].queued_at_ms, tones[1].starts_at_ms, 1e-6);
  // Tones follow each other without a gap.
  for (std::size_t index = 1; index < tones.size(); ++index) {
    EXPECT_NEAR(tones[index].starts_at_ms, tones[index - 1].starts_at_ms + 0.35 * kTickMs, 1e-6);
  }
}

TEST(SoundMode, ForegroundToneHoldsTheProgramUntilItEnds) {
  HeadlessPlatform platform;
  Machine machine(platform);
  const double before = platform.now_ms();
  machine.play_tone(3000, 18.2F);
  // Without "MB" the call returns only after the tone's full length, so the clock itself has moved
  // by 18.2 ticks.
  EXPECT_NEAR(platform.now_ms() - before, 18.2 * kTickMs, 1.0);
  EXPECT_THROW(machine.play_music("T120"), ProgramError);
}

}  // namespace
}  // namespace vesk
