#include "display/tone_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vesk {
namespace {

using std::chrono::milliseconds;
using Duration = ToneQueue::Duration;
using TimePoint = ToneQueue::TimePoint;

// Virtual time that moves only when the queue pauses.
struct VirtualClock {
  TimePoint now{std::chrono::hours(1)};
  int pauses = 0;
  Duration longest_pause{};

  QueueClock queue_clock() {
    return QueueClock{[this] { return now; },
                      [this](Duration length) {
                        now += length;
                        ++pauses;
                        longest_pause = std::max(longest_pause, length);
                      }};
  }
};

Duration tone_length(float duration_ticks) {
  return std::chrono::duration_cast<Duration>(
      std::chrono::duration<double>(duration_ticks * 65536.0 / 1193180.0));
}

class ToneQueueTest : public ::testing::Test {
 protected:
  VirtualClock virtual_clock;
  ToneQueue queue{32, virtual_clock.queue_clock()};
  int keep_alive_calls = 0;
  // A wait that never ends fails the test instead of hanging it.
  std::function<void()> keep_alive = [this] {
    if (++keep_alive_calls > 100000) {
      throw std::runtime_error("still waiting after 200 virtual seconds");
    }
  };

  void fill(int count, float duration_ticks) {
    for (int index = 0; index < count; ++index) {
      queue.push({1000 + index, duration_ticks}, keep_alive);
    }
  }
};

TEST_F(ToneQueueTest, HoldsThirtyTwoTonesWithoutWaiting) {
  // Given an empty queue draining on the wall clock
  const TimePoint start = virtual_clock.now;
  // When 32 tones are appended
  fill(32, 1.0F);
  // Then none of them waited, and all of them are held
  EXPECT_EQ(queue.capacity(), 32U);
  EXPECT_EQ(queue.size(), 32U);
  EXPECT_EQ(keep_alive_calls, 0);
  EXPECT_EQ(virtual_clock.now, start);
}

TEST_F(ToneQueueTest, FullQueueWaitsUntilTheFirstToneHasSounded) {
  // Given a full queue of one-tick tones
  const TimePoint start = virtual_clock.now;
  fill(32, 1.0F);
  // When one more is appended
  queue.push({500, 1.0F}, keep_alive);
  // Then it waited until the first tone's tick had passed, keeping the program alive meanwhile
  const Duration waited = virtual_clock.now - start;
  EXPECT_GE(waited, tone_length(1.0F));
  EXPECT_LE(waited, tone_length(1.0F) + ToneQueue::kWaitStep);
  EXPECT_GE(keep_alive_calls, 20);
  EXPECT_EQ(keep_alive_calls, virtual_clock.pauses);
  EXPECT_EQ(queue.size(), 32U);
}

TEST_F(ToneQueueTest, WallClockDrainsInTheTonesTime) {
  // Given the falling whistle appended to the queue (215 tones of 0.35 tick)
  const TimePoint start = virtual_clock.now;
  fill(215, 0.35F);
  // When the program waits for it to finish
  queue.wait_until_empty(keep_alive);
  // Then it took the whistle's time, calling back every few milliseconds throughout
  const Duration whole = tone_length(0.35F) * 215;
  EXPECT_GE(virtual_clock.now - start, whole - milliseconds(1));
  EXPECT_LE(virtual_clock.now - start, whole + ToneQueue::kWaitStep);
  EXPECT_LE(virtual_clock.longest_pause, milliseconds(5));
  EXPECT_EQ(keep_alive_calls, virtual_clock.pauses);
  EXPECT_EQ(queue.size(), 0U);
}

TEST_F(ToneQueueTest, AudioTakesTonesInOrderAtTheirBoundaries) {
  // Given three tones queued for the audio
  queue.drain_by_audio();
  fill(3, 1.0F);
  // When the audio starts each in turn
  // Then it gets them in order, and each holds its place until the next one starts
  EXPECT_EQ(queue.next_tone()->frequency_hz, 1000);
  EXPECT_EQ(queue.size(), 3U);
  EXPECT_EQ(queue.next_tone()->frequency_hz, 1001);
  EXPECT_EQ(queue.size(), 2U);
  EXPECT_EQ(queue.next_tone()->frequency_hz, 1002);
  EXPECT_EQ(queue.size(), 1U);
  EXPECT_FALSE(queue.next_tone().has_value());
  EXPECT_EQ(queue.size(), 0U);
  // And a tone appended later is taken when the audio next asks, with no time passing
  queue.push({440, 1.0F}, keep_alive);
  EXPECT_EQ(queue.next_tone()->frequency_hz, 440);
  EXPECT_EQ(keep_alive_calls, 0);
}

TEST_F(ToneQueueTest, FullQueueWaitsForTheAudioToMakeRoom) {
  // Given a full queue playing through the audio
  queue.drain_by_audio();
  fill(32, 1.0F);
  // When one more is appended while the audio finishes the first tone on the third call back
  keep_alive = [this] {
    ++keep_alive_calls;
    queue.note_audio_alive();
    if (keep_alive_calls == 3) {
      queue.next_tone();
      queue.next_tone();
    }
  };
  queue.push({500, 1.0F}, keep_alive);
  // Then the append went through just then, and the audio still has the queue
  EXPECT_EQ(keep_alive_calls, 3);
  EXPECT_EQ(queue.size(), 32U);
  EXPECT_EQ(queue.drain(), ToneDrain::kByAudio);
}

TEST_F(ToneQueueTest, SilentAudioFallsBackToTheWallClock) {
  // Given tones queued for audio that never calls back (a device that went away)
  queue.drain_by_audio();
  const TimePoint start = virtual_clock.now;
  fill(32, 0.05F);
  // When the program waits for them
  queue.wait_until_empty(keep_alive);
  // Then after the stall limit they drain on the wall clock, and the wait ends
  EXPECT_EQ(queue.drain(), ToneDrain::kByWallClock);
  const Duration expected = ToneQueue::kStallLimit + tone_length(0.05F) * 32;
  EXPECT_GE(virtual_clock.now - start, expected - milliseconds(1));
  EXPECT_LE(virtual_clock.now - start, expected + 2 * ToneQueue::kWaitStep);
  // And the audio is given no more tones
  queue.push({1000, 1.0F}, keep_alive);
  EXPECT_FALSE(queue.next_tone().has_value());
}

TEST_F(ToneQueueTest, LiveAudioIsNeverTakenForGone) {
  // Given a full queue for audio that calls back but lingers on a long tone
  queue.drain_by_audio();
  fill(32, 1.0F);
  EXPECT_EQ(queue.next_tone()->frequency_hz, 1000);
  int calls = 0;
  const std::function<void()> lingering = [&] {
    queue.note_audio_alive();
    if (++calls == 1500) {
      queue.next_tone();
    }
  };
  // When the program waits three seconds for room
  queue.push({500, 1.0F}, lingering);
  // Then the audio kept the queue
  EXPECT_EQ(calls, 1500);
  EXPECT_EQ(queue.drain(), ToneDrain::kByAudio);
}

TEST_F(ToneQueueTest, WallClockTakesOverTheSoundingToneFromTheSwitch) {
  // Given two one-tick tones, the first sounding through the audio
  queue.drain_by_audio();
  fill(2, 1.0F);
  queue.next_tone();
  virtual_clock.now += milliseconds(30);
  // When the device goes away and the wall clock takes over
  const TimePoint switched = virtual_clock.now;
  queue.drain_by_wall_clock();
  queue.wait_until_empty(keep_alive);
  // Then both tones take their full time from the switch on
  EXPECT_GE(virtual_clock.now - switched, tone_length(1.0F) * 2);
  EXPECT_LE(virtual_clock.now - switched, tone_length(1.0F) * 2 + ToneQueue::kWaitStep);
}

TEST_F(ToneQueueTest, ClearCutsOffEveryTone) {
  // Given a queue with a sounding tone and more waiting
  queue.drain_by_audio();
  fill(5, 1.0F);
  queue.next_tone();
  // When it is cleared
  queue.clear();
  // Then nothing is left, the audio finds nothing, and new tones queue as before
  EXPECT_EQ(queue.size(), 0U);
  EXPECT_FALSE(queue.next_tone().has_value());
  queue.push({700, 1.0F}, keep_alive);
  EXPECT_EQ(queue.next_tone()->frequency_hz, 700);
}

TEST_F(ToneQueueTest, TonesWithoutATimeLeaveAtOnce) {
  // Given tones whose durations are zero, negative or undefined, and one endless tone
  const TimePoint start = virtual_clock.now;
  queue.push({1000, 0.0F}, keep_alive);
  queue.push({1000, -3.0F}, keep_alive);
  queue.push({1000, std::numeric_limits<float>::quiet_NaN()}, keep_alive);
  // When the program waits for them
  queue.wait_until_empty(keep_alive);
  // Then no time passes
  EXPECT_EQ(virtual_clock.now, start);
  // And an endless tone can still be queued and cut off
  queue.push({1000, std::numeric_limits<float>::infinity()}, keep_alive);
  EXPECT_EQ(queue.size(), 1U);
  queue.clear();
  EXPECT_EQ(queue.size(), 0U);
}

TEST_F(ToneQueueTest, RefusesNoRoom) {
  EXPECT_THROW(ToneQueue(0), std::invalid_argument);
}

TEST_F(ToneQueueTest, AudioThreadGetsEveryToneInOrder) {
  // Given a queue on the real clock and an audio thread taking tones as fast as it can
  ToneQueue real_time_queue(32);
  real_time_queue.drain_by_audio();
  std::atomic<bool> stop{false};
  std::vector<int> heard;
  std::thread audio([&] {
    while (!stop.load()) {
      real_time_queue.note_audio_alive();
      if (const auto tone = real_time_queue.next_tone()) {
        heard.push_back(tone->frequency_hz);
      }
      std::this_thread::yield();
    }
  });
  // When the program appends 500 tones and waits for them
  std::vector<int> sent;
  for (int frequency = 37; frequency < 537; ++frequency) {
    real_time_queue.push({frequency, 0.05F}, [] {});
    sent.push_back(frequency);
  }
  real_time_queue.wait_until_empty([] {});
  stop.store(true);
  audio.join();
  // Then the audio got every one of them, in order
  EXPECT_EQ(heard, sent);
  EXPECT_EQ(real_time_queue.drain(), ToneDrain::kByAudio);
}

}  // namespace
}  // namespace vesk
