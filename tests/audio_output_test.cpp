#include "display/audio_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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

}  // namespace
}  // namespace vesk
