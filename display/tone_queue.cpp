/*
 * Passes tones from the program to the audio callback through one deque under a mutex. Either
 * next_tone takes them out, or release_finished drops them as their time passes, and drain_
 * decides which. Waiting happens in short steps with the mutex free; if the heartbeat count stands
 * still for too long, the waiting side switches to the wall clock, so the wait can still end.
 */
#include "display/tone_queue.h"

#include <stdexcept>
#include <thread>
#include <utility>

namespace vesk {
namespace {

ToneQueue::Duration wall_clock_length(const Tone& tone) {
  return std::chrono::duration_cast<ToneQueue::Duration>(
      std::chrono::duration<double>(tone_seconds(tone.duration_ticks)));
}

}  // namespace

QueueClock system_queue_clock() {
  return QueueClock{
      [] { return std::chrono::steady_clock::now(); },
      [](std::chrono::steady_clock::duration length) { std::this_thread::sleep_for(length); }};
}

ToneQueue::ToneQueue(std::size_t capacity, QueueClock clock)
    : capacity_(capacity), clock_(std::move(clock)) {
  if (capacity == 0) {
    throw std::invalid_argument("a tone queue needs room for at least one tone");
  }
}

// The caller must hold mutex_.
void ToneQueue::release_finished(TimePoint now) {
  if (drain_ != ToneDrain::kByWallClock) {
    return;
  }
  while (!tones_.empty()) {
    const TimePoint end = front_started_at_ + wall_clock_length(tones_.front());
    if (end > now) {
      return;
    }
    // The next tone starts where this one ended, not at `now`, so a late check loses no time: with
    // tones of 10 ms and a check after 25 ms, two leave and the third has already run for 5 ms.
    front_started_at_ = end;
    tones_.pop_front();
  }
}

ToneQueue::StallWatch ToneQueue::start_watch() {
  return StallWatch{audio_heartbeats_.load(std::memory_order_relaxed), clock_.now()};
}

void ToneQueue::wait_a_step(StallWatch& watch, const std::function<void()>& keep_alive) {
  keep_alive();
  clock_.pause(kWaitStep);
  const std::uint64_t heartbeats = audio_heartbeats_.load(std::memory_order_relaxed);
  const TimePoint now = clock_.now();
  // A changed count shows that the audio called back since the last look, so the time limit starts
  // again.
  if (heartbeats != watch.heartbeats) {
    watch = StallWatch{heartbeats, now};
  } else if (now - watch.since >= kStallLimit) {
    // The program must never wait forever for a device that no longer plays.
    drain_by_wall_clock();
  }
}

void ToneQueue::push(const Tone& tone, const std::function<void()>& keep_alive) {
  StallWatch watch = start_watch();
  while (true) {
    {
      const std::lock_guard lock(mutex_);
      const TimePoint now = clock_.now();
      release_finished(now);
      if (tones_.size() < capacity_) {
        if (tones_.empty()) {
          // An earlier start time would be stale after an empty spell and could make the new tone
          // leave too early.
          front_started_at_ = now;
        }
        tones_.push_back(tone);
        return;
      }
    }
    // The lock has been released here, so the callback can take a tone meanwhile, and
    // drain_by_wall_clock can lock the mutex itself.
    wait_a_step(watch, keep_alive);
  }
}

void ToneQueue::wait_until_empty(const std::function<void()>& keep_alive) {
  StallWatch watch = start_watch();
  while (size() > 0) {
    wait_a_step(watch, keep_alive);
  }
}

void ToneQueue::clear() {
  const std::lock_guard lock(mutex_);
  tones_.clear();
  // If this stayed set, next_tone would remove a tone that had not sounded, or pop from an empty
  // deque.
  front_sounding_ = false;
}

std::size_t ToneQueue::size() {
  const std::lock_guard lock(mutex_);
  release_finished(clock_.now());
  return tones_.size();
}

void ToneQueue::drain_by_audio() {
  const std::lock_guard lock(mutex_);
  drain_ = ToneDrain::kByAudio;
  front_sounding_ = false;
}

void ToneQueue::drain_by_wall_clock() {
  const std::lock_guard lock(mutex_);
  // A long wait can come here again and again; restarting the front tone each time would put off
  // its end.
  if (drain_ == ToneDrain::kByWallClock) {
    return;
  }
  drain_ = ToneDrain::kByWallClock;
  front_sounding_ = false;
  front_started_at_ = clock_.now();
}

ToneDrain ToneQueue::drain() {
  const std::lock_guard lock(mutex_);
  return drain_;
}

std::optional<Tone> ToneQueue::next_tone() {
  const std::lock_guard lock(mutex_);
  if (drain_ != ToneDrain::kByAudio) {
    return std::nullopt;
  }
  // The sounding tone stays at the front until the next request, so it still counts in size() and
  // keeps its place.
  if (front_sounding_) {
    tones_.pop_front();
    front_sounding_ = false;
  }
  if (tones_.empty()) {
    return std::nullopt;
  }
  front_sounding_ = true;
  return tones_.front();
}

}  // namespace vesk
