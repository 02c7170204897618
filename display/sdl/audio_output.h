#pragma once
// The speaker: a bounded queue of tones played in the background through SDL audio as a
// band-limited square wave. Without an audio device the queue drains on the wall clock, so
// the program keeps its pace. While nothing sounds the device rests, so that a program waiting
// at a prompt costs next to nothing. No SDL type appears here.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace vesk {

inline constexpr std::size_t kToneQueueLength = 32;

// When the device rests: paused once the speaker has been silent this long with nothing
// queued, closed once it has been paused this long; the next tone wakes it either way.
struct AudioRest {
  std::chrono::milliseconds pause_after{250};
  std::chrono::milliseconds close_after{3000};
};

enum class AudioState {
  kNoDevice,  // never opened, closed, or gone: tones drain on the wall clock
  kPlaying,   // the callback runs
  kPaused,    // resting, the device open
  kClosed,    // resting, the device closed until the next tone
};

class AudioOutput {
 public:
  explicit AudioOutput(AudioRest rest = {});
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the audio device; false when there is none (the queue then runs on the wall clock).
  bool open();
  // Appends a tone; while the queue is full, waits, calling `keep_alive` every few ms.
  void queue_tone(int frequency_hz, float duration_ticks, const std::function<void()>& keep_alive);
  // Waits until every queued tone has sounded, calling `keep_alive` every few ms.
  void wait_until_drained(const std::function<void()>& keep_alive);
  // Lets the device rest when the speaker has been silent long enough; call it from the
  // program's pumps.
  void rest_if_quiet();
  // Stops the sound at once; tones still queued are cut off.
  void close();
  // True while a device plays the tones (or rests until the next); false while they drain on
  // the wall clock.
  bool sounding_through_device() const;
  AudioState state() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vesk
