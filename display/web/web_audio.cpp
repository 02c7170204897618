#include "display/web/web_audio.h"

#include <cmath>

#include "display/web/browser_calls.h"

namespace vesk {
namespace {

constexpr int kSoundRuns = 1;
// A block that would begin this close to the sound's clock begins this much later instead.
constexpr double kRestartSeconds = 0.03;

}  // namespace

WebAudio::WebAudio(QueueClock clock) : queue_(kQueueLength, std::move(clock)) {
  block_.assign(kBlockSamples, 0.0F);
}

void WebAudio::queue_tone(int frequency_hz, float duration_ticks,
                          const std::function<void()>& keep_alive) {
  service();
  queue_.push(Tone{frequency_hz, duration_ticks}, keep_alive);
}

void WebAudio::wait_until_drained(const std::function<void()>& keep_alive) {
  queue_.wait_until_empty(keep_alive);
}

void WebAudio::start_sound(int rate_hz) {
  synthesiser_.emplace(rate_hz, SpeakerFilter::kOn);
  next_sample_ = 0;
  silent_blocks_ = kTailBlocks;
}

void WebAudio::service() {
  if (vesk_web_audio_state() != kSoundRuns) {
    // Not yet allowed, or held by the browser: the tones keep their time on the wall clock.
    if (queue_.drain() == ToneDrain::kByAudio) {
      queue_.drain_by_wall_clock();
    }
    return;
  }
  const int rate_hz = vesk_web_audio_rate_hz();
  if (rate_hz < ToneSynthesiser::kLowestSampleRateHz) {
    return;
  }
  if (!synthesiser_ || synthesiser_->sample_rate_hz() != rate_hz) {
    start_sound(rate_hz);
  }
  if (queue_.drain() != ToneDrain::kByAudio) {
    queue_.drain_by_audio();
  }
  hand_over_ahead();
}

void WebAudio::hand_over_ahead() {
  const double rate = synthesiser_->sample_rate_hz();
  const double now = vesk_web_audio_now_samples();
  const std::function<std::optional<Tone>()> next_tone = [this] {
    std::optional<Tone> tone = queue_.next_tone();
    tone_taken_ = tone_taken_ || tone.has_value();
    return tone;
  };
  while (next_sample_ < now + kAheadSeconds * rate) {
    queue_.note_audio_alive();
    const bool quiet = queue_.size() == 0 && synthesiser_->samples_left_in_tone() == 0;
    if (quiet && silent_blocks_ >= kTailBlocks) {
      return;  // nothing to sound: nothing handed over until the next tone
    }
    if (next_sample_ < now) {
      // The sound ran on without samples (a pause between tones, or a slow pump): begin anew
      // a moment ahead, so that the block is not partly in the past.
      next_sample_ = std::ceil(now + kRestartSeconds * rate);
    }
    tone_taken_ = false;
    synthesiser_->render(block_, next_tone);
    const bool sounding = tone_taken_ || synthesiser_->samples_left_in_tone() > 0;
    silent_blocks_ = sounding ? 0 : silent_blocks_ + 1;
    vesk_web_audio_play(block_.data(), static_cast<int>(block_.size()), next_sample_);
    next_sample_ += static_cast<double>(block_.size());
  }
}

bool WebAudio::quiet() const {
  const bool rendering =
      synthesiser_ && (synthesiser_->samples_left_in_tone() > 0 || silent_blocks_ < kTailBlocks);
  return queue_.size() == 0 && !rendering;
}

void WebAudio::cut_off() {
  queue_.clear();
  vesk_web_audio_cut_off();
  if (synthesiser_) {
    start_sound(synthesiser_->sample_rate_hz());
  }
}

}  // namespace vesk
