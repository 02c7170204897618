#include "display/sdl/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace vesk {
namespace {

// Chooses SDL's audio driver for one test, putting the environment back afterwards.
class AudioDriverChoice {
 public:
  explicit AudioDriverChoice(const char* driver) {
    if (const char* before = std::getenv(kVariable)) {
      before_ = before;
    }
    setenv(kVariable, driver, 1);
  }
  ~AudioDriverChoice() {
    if (before_) {
      setenv(kVariable, before_->c_str(), 1);
    } else {
      unsetenv(kVariable);
    }
  }
  AudioDriverChoice(const AudioDriverChoice&) = delete;
  AudioDriverChoice& operator=(const AudioDriverChoice&) = delete;

 private:
  static constexpr const char* kVariable = "SDL_AUDIODRIVER";
  std::optional<std::string> before_;
};

TEST(AudioOutput, WithoutADeviceTonesKeepTheirTimeOnTheWallClock) {
  // Given no audio driver that can be opened
  const AudioDriverChoice driver("no-such-driver");
  AudioOutput audio;
  // When the output is opened and more tones are queued than the queue holds
  EXPECT_FALSE(audio.open());
  int keep_alive_calls = 0;
  const auto keep_alive = [&] { ++keep_alive_calls; };
  for (int tone = 0; tone < 40; ++tone) {
    audio.queue_tone(1000, 0.05F, keep_alive);
  }
  audio.wait_until_drained(keep_alive);
  // Then they drained on the wall clock, the program kept alive while it waited
  EXPECT_FALSE(audio.sounding_through_device());
  EXPECT_GT(keep_alive_calls, 0);
}

TEST(AudioOutput, PlaysThroughADeviceAndCutsOffAtClose) {
  // Given SDL's silent stand-in device
  const AudioDriverChoice driver("dummy");
  AudioOutput audio;
  ASSERT_TRUE(audio.open());
  EXPECT_TRUE(audio.open());
  // When more tones are queued than the queue holds, and the program waits for them
  int keep_alive_calls = 0;
  const auto keep_alive = [&] { ++keep_alive_calls; };
  for (int tone = 0; tone < 40; ++tone) {
    audio.queue_tone(2500 - 7 * tone, 0.05F, keep_alive);
  }
  audio.wait_until_drained(keep_alive);
  // Then the device played them all
  EXPECT_TRUE(audio.sounding_through_device());
  EXPECT_GT(keep_alive_calls, 0);
  // And closing cuts off a long tone at once, leaving nothing to wait for
  audio.queue_tone(1000, 30.0F, keep_alive);
  audio.close();
  EXPECT_FALSE(audio.sounding_through_device());
  keep_alive_calls = 0;
  audio.wait_until_drained(keep_alive);
  EXPECT_EQ(keep_alive_calls, 0);
}

// Calls rest_if_quiet, as the program's pumps do, until the output is in `wanted` (at most 5 s).
bool rests_until(AudioOutput& audio, AudioState wanted) {
  for (int round = 0; round < 2500 && audio.state() != wanted; ++round) {
    audio.rest_if_quiet();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return audio.state() == wanted;
}

TEST(AudioOutput, DeviceRestsWhileNothingSoundsAndWakesForTheNextTone) {
  // Given SDL's silent stand-in device with short rests
  const AudioDriverChoice driver("dummy");
  AudioOutput audio(AudioRest{std::chrono::milliseconds(30), std::chrono::milliseconds(200)});
  ASSERT_TRUE(audio.open());
  // Then with nothing queued it rests from the start
  EXPECT_EQ(audio.state(), AudioState::kPaused);
  const auto keep_alive = [&audio] { audio.rest_if_quiet(); };

  // When tones are queued, the device plays them, and never rests while they wait
  for (int tone = 0; tone < 40; ++tone) {
    audio.queue_tone(1200 + 10 * tone, 0.05F, keep_alive);
    EXPECT_EQ(audio.state(), AudioState::kPlaying);
  }
  audio.wait_until_drained(keep_alive);
  EXPECT_TRUE(audio.sounding_through_device());

  // Then once silent it is paused, and later closed
  ASSERT_TRUE(rests_until(audio, AudioState::kPaused));
  ASSERT_TRUE(rests_until(audio, AudioState::kClosed));
  EXPECT_TRUE(audio.sounding_through_device());

  // And the next tone opens it again and sounds through it, not on the wall clock (which the
  // queue would fall back to if no callback came within a second)
  audio.queue_tone(800, 1.0F, keep_alive);
  EXPECT_EQ(audio.state(), AudioState::kPlaying);
  audio.queue_tone(900, 1.0F, keep_alive);
  audio.wait_until_drained(keep_alive);
  EXPECT_TRUE(audio.sounding_through_device());
  EXPECT_EQ(audio.state(), AudioState::kPlaying);

  // And a paused device wakes just as well
  ASSERT_TRUE(rests_until(audio, AudioState::kPaused));
  audio.queue_tone(700, 1.0F, keep_alive);
  audio.wait_until_drained(keep_alive);
  EXPECT_TRUE(audio.sounding_through_device());
}

TEST(AudioOutput, WithoutASoundCardTheAlsaLibrarySaysNothing) {
  // Given the ALSA driver on a machine without a sound card (skipped where there is one)
  if (std::filesystem::exists("/proc/asound/card0")) {
    GTEST_SKIP() << "this machine has a sound card";
  }
  const AudioDriverChoice driver("alsa");
  AudioOutput audio;
  // When the output is opened, with standard error captured
  ::testing::internal::CaptureStderr();
  const bool opened = audio.open();
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Then there is no device, and not a line of library noise
  EXPECT_FALSE(opened);
  EXPECT_EQ(said, "");
}

}  // namespace
}  // namespace vesk
