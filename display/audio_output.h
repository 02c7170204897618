#pragma once
// The speaker: a bounded queue of tones played in the background through SDL audio as a
// band-limited square wave. Without an audio device the queue drains on the wall clock, so
// the program keeps its pace. No SDL type appears here.

#include <functional>
#include <memory>

namespace vesk {

inline constexpr std::size_t kToneQueueLength = 32;

class AudioOutput {
 public:
  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the audio device; false when there is none (the queue then runs on the wall clock).
  bool open();
  // Appends a tone; while the queue is full, waits, calling `keep_alive` every few ms.
  void queue_tone(int frequency_hz, float duration_ticks, const std::function<void()>& keep_alive);
  // Waits until every queued tone has sounded, calling `keep_alive` every few ms.
  void wait_until_drained(const std::function<void()>& keep_alive);
  // Stops the sound at once; tones still queued are cut off.
  void close();
  // True while a device plays the tones; false while they drain on the wall clock.
  bool sounding_through_device() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vesk
