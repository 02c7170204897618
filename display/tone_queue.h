#pragma once
// The speaker's background queue, the only state the program's thread and the audio callback
// share. The program appends tones and waits while it is full; the callback takes them at tone
// boundaries. With no audio to take them, they leave on the wall clock as if they had sounded.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "display/tone_synthesiser.h"

namespace vesk {

enum class ToneDrain {
  kByAudio,      // the audio callback takes each tone as it starts to sound
  kByWallClock,  // each tone leaves once its time has passed
};

// Where the queue reads the time and how it pauses while it waits; tests pass a virtual clock.
struct QueueClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::steady_clock::duration)> pause;
};

// The steady clock and a sleep.
QueueClock system_queue_clock();

class ToneQueue {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  // A waiting program calls its keep-alive this often.
  static constexpr Duration kWaitStep = std::chrono::milliseconds(2);
  // Audio that has not called back for this long while the program waits is taken for gone.
  static constexpr Duration kStallLimit = std::chrono::seconds(1);

  // Throws std::invalid_argument for a capacity of 0. Starts by the wall clock.
  explicit ToneQueue(std::size_t capacity, QueueClock clock = system_queue_clock());

  // --- The program's side. ---
  // Appends a tone; while the queue is full, waits, calling `keep_alive` every kWaitStep.
  void push(const Tone& tone, const std::function<void()>& keep_alive);
  // Waits until every tone has left, calling `keep_alive` every kWaitStep.
  void wait_until_empty(const std::function<void()>& keep_alive);
  // Cuts off every tone, the sounding one too.
  void clear();
  // The tones still queued, the sounding one included: together they hold the places.
  std::size_t size();
  std::size_t capacity() const { return capacity_; }
  // The audio callback takes the tones from now on, the first one afresh.
  void drain_by_audio();
  // The tones leave on the wall clock from now on; the sounding one restarts now.
  void drain_by_wall_clock();
  ToneDrain drain();

  // --- The audio callback's side. ---
  // The sounding tone, if any, has ended and leaves; returns the next one, which is now
  // sounding, or nothing while none waits (or the wall clock drains the queue).
  std::optional<Tone> next_tone();
  // The audio is still running; called at every callback.
  void note_audio_alive() { audio_heartbeats_.fetch_add(1, std::memory_order_relaxed); }

 private:
  struct StallWatch {
    std::uint64_t heartbeats = 0;
    TimePoint since{};
  };

  // Lets the tones whose time has passed leave, when the wall clock drains the queue.
  void release_finished(TimePoint now);
  StallWatch start_watch();
  // One step of waiting: keeps the program alive, pauses, and gives up on silent audio.
  void wait_a_step(StallWatch& watch, const std::function<void()>& keep_alive);

  const std::size_t capacity_;
  const QueueClock clock_;
  std::atomic<std::uint64_t> audio_heartbeats_{0};

  std::mutex mutex_;  // guards everything below
  std::deque<Tone> tones_;
  ToneDrain drain_ = ToneDrain::kByWallClock;
  bool front_sounding_ = false;   // the audio has started the front tone
  TimePoint front_started_at_{};  // on the wall clock
};

}  // namespace vesk
