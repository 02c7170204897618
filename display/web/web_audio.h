#pragma once
// The speaker in the page: the 32-tone queue and the band-limited synthesiser, the samples
// handed to Web Audio a little ahead of the sound's clock. Until the first key or click the
// browser gives no sound, and the tones drain on the wall clock as without a device.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "display/tone_queue.h"
#include "display/tone_synthesiser.h"

namespace vesk {

class WebAudio {
 public:
  static constexpr std::size_t kQueueLength = 32;
  // Samples are handed over this far ahead of the sound's clock, in blocks of kBlockSamples.
  static constexpr double kAheadSeconds = 0.1;
  static constexpr int kBlockSamples = 1024;
  // After the last tone this many silent blocks still go out (the filter's tail), then none.
  static constexpr int kTailBlocks = 2;

  explicit WebAudio(QueueClock clock);

  // Appends a tone; while the queue is full, waits, calling `keep_alive`.
  void queue_tone(int frequency_hz, float duration_ticks, const std::function<void()>& keep_alive);
  void wait_until_drained(const std::function<void()>& keep_alive);
  // Hands the next samples over while the sound runs, else lets the wall clock drain the queue;
  // called by every pump.
  void service();
  // Every tone queued or handed over stops at once (a program ends).
  void cut_off();
  // Nothing queued and nothing left to hand over.
  bool quiet() const;

 private:
  void start_sound(int rate_hz);
  // Renders and hands over blocks until kAheadSeconds ahead of the sound's clock.
  void hand_over_ahead();

  mutable ToneQueue queue_;
  std::optional<ToneSynthesiser> synthesiser_;
  std::vector<float> block_;
  double next_sample_ = 0;  // where the next block begins on the sound's clock
  int silent_blocks_ = kTailBlocks;
  bool tone_taken_ = false;
};

}  // namespace vesk
