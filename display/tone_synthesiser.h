#pragma once
// The speaker's sound as samples: square waves at the pitches the PC's timer makes, built from
// band-limited steps so that nothing aliases, one tone after another without a gap. Pure code:
// the audio callback and the tests drive it alike, block by block.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

// One clock tick of the tone durations, in seconds (about 1/18.2 s).
inline constexpr double kTickSeconds = 65536.0 / 1193180.0;
// The input clock of the PC's timer, which divides it down to the speaker's pitch.
inline constexpr double kTimerInputHz = 1193182.0;

struct Tone {
  int frequency_hz = 0;
  float duration_ticks = 0.0F;
};

// The pitch the timer really makes for a requested frequency: its input clock over the nearest
// whole divisor. 0 for a frequency it cannot make (0 or below).
double timer_pitch_hz(int frequency_hz);

// A tone's length in seconds; nothing for a negative or undefined duration, and at most a
// billion seconds, so that no count of samples or nanoseconds overflows.
double tone_seconds(float duration_ticks);

enum class SpeakerFilter {
  kOff,  // the bare band-limited square wave
  kOn,   // shaped like a small speaker: high-pass near 120 Hz, low-pass near 5 kHz
};

class ToneSynthesiser {
 public:
  // The square wave's height: -12 dBFS.
  static constexpr float kAmplitude = 0.25F;
  // Each band-limited step spreads over this many samples, centred on the edge.
  static constexpr int kStepTaps = 64;
  // The output lags the oscillator by half a step, so that a step can begin before its edge.
  static constexpr int kLatencySamples = kStepTaps / 2;
  // While no tone waits, `render` asks again after this many samples of silence.
  static constexpr std::size_t kIdleSamples = 64;
  static constexpr int kLowestSampleRateHz = 1000;

  // Throws std::invalid_argument for a rate below kLowestSampleRateHz.
  explicit ToneSynthesiser(int sample_rate_hz, SpeakerFilter filter = SpeakerFilter::kOn);

  int sample_rate_hz() const { return sample_rate_hz_; }

  // Makes `tone` the current one from the next sample on and returns how many samples it lasts:
  // its exact length plus the fraction the earlier tones left over, rounded.
  std::int64_t start_tone(const Tone& tone);
  std::int64_t samples_left_in_tone() const { return samples_left_; }

  // Renders up to `output.size()` samples of the current tone; returns how many it wrote.
  std::size_t render_tone(std::span<float> output);
  // Renders silence: the speaker falls quiet and the next tone starts afresh.
  void render_silence(std::span<float> output);
  // Fills `output`, asking `next_tone` for the next tone whenever the current one has ended
  // (and again every kIdleSamples while it gives none, with silence meanwhile).
  void render(std::span<float> output, const std::function<std::optional<Tone>()>& next_tone);

 private:
  struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
    double process(double input);
  };

  // Adds a step of `height` that happened `lateness` samples (0..1) before the current sample.
  void add_step(float height, double lateness);
  // Moves the square wave to `level` at the boundary before the next sample.
  void jump_to_level(float level);
  float next_sample();

  int sample_rate_hz_ = 0;
  bool filtered_ = true;
  Biquad high_pass_;
  Biquad low_pass_;

  double phase_ = 0.0;      // cycles, 0..1: high for the first half, low for the second
  double increment_ = 0.0;  // cycles per sample; 0 while silent
  float level_ = 0.0F;      // the square wave's height now: +A, -A or 0
  double carry_samples_ = 0.0;
  std::int64_t samples_left_ = 0;

  // The samples still to come out, as a ring indexed by sample number: the output lags by
  // kLatencySamples, and every step adds its ripple around its edge.
  std::array<float, kStepTaps> pending_{};
  std::uint64_t position_ = 0;  // the number of the next sample the oscillator makes
};

// Renders a whole sequence of tones at once: as many samples as the tones last, no tail.
std::vector<float> render_tones(std::span<const Tone> tones, int sample_rate_hz,
                                SpeakerFilter filter);

}  // namespace vesk
