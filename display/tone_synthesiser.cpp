#include "display/tone_synthesiser.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace vesk {
namespace {

constexpr double kLongestToneSeconds = 1e9;

// The band-limited step: the integral of a Kaiser-windowed sinc whose pass band ends near 0.39
// of the sample rate and whose stop band (about -100 dB) begins below half of it, so that a
// square wave's harmonics above the Nyquist limit vanish instead of folding back.
constexpr double kStepCutoff = 0.44;  // cycles per sample, where the response is halved
constexpr double kKaiserBeta = 10.0;
// The step is tabled at this many offsets per sample and interpolated linearly between them.
constexpr int kStepPhases = 256;
constexpr int kHalfTaps = ToneSynthesiser::kStepTaps / 2;

constexpr double kHighPassHz = 120.0;
constexpr double kLowPassHz = 5000.0;

double bessel_i0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 64 && term > sum * 1e-17; ++k) {
    const double half = x / (2.0 * k);
    term *= half * half;
    sum += term;
  }
  return sum;
}

// The filter kernel at `x` samples from its centre, unscaled.
double step_kernel(double x) {
  const double relative = x / kHalfTaps;
  if (relative <= -1.0 || relative >= 1.0) {
    return 0.0;
  }
  const double argument = 2.0 * kStepCutoff * x;
  const double sinc =
      argument == 0.0 ? 1.0 : std::sin(std::numbers::pi * argument) / (std::numbers::pi * argument);
  return sinc * bessel_i0(kKaiserBeta * std::sqrt(1.0 - relative * relative));
}

// The step's ripple (band-limited step minus the sharp one), row by row: row p holds the
// ripple at the kStepTaps samples around an edge p / kStepPhases samples before the centre
// sample kHalfTaps. Row kStepPhases repeats row 0 shifted by one sample, for interpolation.
class StepTable {
 public:
  StepTable() : ripple_(static_cast<std::size_t>(kStepPhases + 1) * ToneSynthesiser::kStepTaps) {
    // The step sampled every 1/kStepPhases sample from -kHalfTaps to +kHalfTaps, integrated by
    // Simpson's rule on each interval.
    const int points = 2 * kHalfTaps * kStepPhases + 1;
    std::vector<double> step(points, 0.0);
    const double width = 1.0 / kStepPhases;
    for (int j = 1; j < points; ++j) {
      const double left = -kHalfTaps + (j - 1) * width;
      step[j] = step[j - 1] + width / 6.0 *
                                  (step_kernel(left) + 4.0 * step_kernel(left + width / 2.0) +
                                   step_kernel(left + width));
    }
    const double total = step[points - 1];
    for (int row = 0; row <= kStepPhases; ++row) {
      for (int tap = 0; tap < ToneSynthesiser::kStepTaps; ++tap) {
        const double band_limited = step[tap * kStepPhases + row] / total;
        const double sharp = tap >= kHalfTaps ? 1.0 : 0.0;
        ripple_[row * ToneSynthesiser::kStepTaps + tap] = static_cast<float>(band_limited - sharp);
      }
    }
  }
  const float* row(int index) const {
    return &ripple_[static_cast<std::size_t>(index) * ToneSynthesiser::kStepTaps];
  }

 private:
  std::vector<float> ripple_;
};

const StepTable& step_table() {
  static const StepTable table;
  return table;
}

struct BiquadCoefficients {
  double b0, b1, b2, a1, a2;
};

// Second-order Butterworth sections (bilinear transform, Q = 1/sqrt 2).
BiquadCoefficients butterworth(double cutoff_hz, double sample_rate_hz, bool high_pass) {
  const double omega = 2.0 * std::numbers::pi * cutoff_hz / sample_rate_hz;
  const double cosine = std::cos(omega);
  const double alpha = std::sin(omega) / std::numbers::sqrt2;
  const double a0 = 1.0 + alpha;
  const double edge = high_pass ? (1.0 + cosine) / 2.0 : (1.0 - cosine) / 2.0;
  const double middle = high_pass ? -(1.0 + cosine) : 1.0 - cosine;
  return {edge / a0, middle / a0, edge / a0, -2.0 * cosine / a0, (1.0 - alpha) / a0};
}

}  // namespace

double timer_pitch_hz(int frequency_hz) {
  if (frequency_hz <= 0) {
    return 0.0;
  }
  // A divisor of 0 counts as 65536 on the timer, the slowest it goes.
  const long long divisor = std::clamp(std::llround(kTimerInputHz / frequency_hz), 1LL, 65536LL);
  return kTimerInputHz / static_cast<double>(divisor);
}

double tone_seconds(float duration_ticks) {
  if (!(duration_ticks > 0.0F)) {
    return 0.0;
  }
  return std::min(static_cast<double>(duration_ticks) * kTickSeconds, kLongestToneSeconds);
}

double ToneSynthesiser::Biquad::process(double input) {
  const double output = b0 * input + z1;
  z1 = b1 * input - a1 * output + z2;
  z2 = b2 * input - a2 * output;
  // Long silences would otherwise decay the state into slow subnormal numbers.
  if (std::abs(z1) < 1e-30) {
    z1 = 0.0;
  }
  if (std::abs(z2) < 1e-30) {
    z2 = 0.0;
  }
  return output;
}

ToneSynthesiser::ToneSynthesiser(int sample_rate_hz, SpeakerFilter filter)
    : sample_rate_hz_(sample_rate_hz), filtered_(filter == SpeakerFilter::kOn) {
  if (sample_rate_hz < kLowestSampleRateHz) {
    throw std::invalid_argument("sample rate " + std::to_string(sample_rate_hz) + " Hz is below " +
                                std::to_string(kLowestSampleRateHz) + " Hz");
  }
  const double rate = sample_rate_hz;
  const auto high = butterworth(kHighPassHz, rate, true);
  const auto low = butterworth(std::min(kLowPassHz, 0.45 * rate), rate, false);
  high_pass_ = Biquad{high.b0, high.b1, high.b2, high.a1, high.a2};
  low_pass_ = Biquad{low.b0, low.b1, low.b2, low.a1, low.a2};
  step_table();  // built here, not in the first audio callback
}

void ToneSynthesiser::add_step(float height, double lateness) {
  const double scaled = std::clamp(lateness, 0.0, 1.0) * kStepPhases;
  const int row = std::min(static_cast<int>(scaled), kStepPhases - 1);
  const auto fraction = static_cast<float>(scaled - row);
  const float* before = step_table().row(row);
  const float* after = step_table().row(row + 1);
  // Tap 0 belongs to the sample kHalfTaps before the current one.
  const std::uint64_t first = position_ - kHalfTaps;
  constexpr std::uint64_t kMask = kStepTaps - 1;
  for (int tap = 0; tap < kStepTaps; ++tap) {
    const float ripple = before[tap] + fraction * (after[tap] - before[tap]);
    pending_[(first + static_cast<std::uint64_t>(tap)) & kMask] += height * ripple;
  }
}

void ToneSynthesiser::jump_to_level(float level) {
  if (level != level_) {
    // At the boundary just before the next sample: a whole sample late.
    add_step(level - level_, 1.0);
    level_ = level;
  }
}

float ToneSynthesiser::next_sample() {
  if (increment_ > 0.0) {
    phase_ += increment_;
    // Below the Nyquist limit a sample holds at most one edge.
    if (level_ > 0.0F && phase_ >= 0.5) {
      add_step(-2.0F * kAmplitude, (phase_ - 0.5) / increment_);
      level_ = -kAmplitude;
    } else if (level_ < 0.0F && phase_ >= 1.0) {
      phase_ -= 1.0;
      add_step(2.0F * kAmplitude, phase_ / increment_);
      level_ = kAmplitude;
    }
  }
  constexpr std::uint64_t kMask = kStepTaps - 1;
  pending_[position_ & kMask] += level_;
  float& slot = pending_[(position_ - kLatencySamples) & kMask];
  const float sample = slot;
  slot = 0.0F;
  ++position_;
  if (!filtered_) {
    return sample;
  }
  return static_cast<float>(low_pass_.process(high_pass_.process(sample)));
}

std::int64_t ToneSynthesiser::start_tone(const Tone& tone) {
  const double exact = carry_samples_ + tone_seconds(tone.duration_ticks) * sample_rate_hz_;
  samples_left_ = std::max(0LL, std::llround(exact));
  carry_samples_ = exact - static_cast<double>(samples_left_);
  if (samples_left_ == 0) {
    // Too short for a single sample: the wave goes on as it was.
    return 0;
  }
  const double pitch = timer_pitch_hz(tone.frequency_hz);
  if (pitch <= 0.0 || pitch >= sample_rate_hz_ / 2.0) {
    // Above the Nyquist limit the tone cannot be made: it keeps its time in silence.
    increment_ = 0.0;
    jump_to_level(0.0F);
  } else {
    // The phase runs on from the tone before, so that the join has no click.
    increment_ = pitch / sample_rate_hz_;
    jump_to_level(phase_ < 0.5 ? kAmplitude : -kAmplitude);
  }
  return samples_left_;
}

std::size_t ToneSynthesiser::render_tone(std::span<float> output) {
  const auto count = static_cast<std::size_t>(
      std::min<std::int64_t>(samples_left_, static_cast<std::int64_t>(output.size())));
  for (std::size_t index = 0; index < count; ++index) {
    output[index] = next_sample();
  }
  samples_left_ -= static_cast<std::int64_t>(count);
  return count;
}

void ToneSynthesiser::render_silence(std::span<float> output) {
  samples_left_ = 0;
  carry_samples_ = 0.0;
  increment_ = 0.0;
  jump_to_level(0.0F);
  for (float& sample : output) {
    sample = next_sample();
  }
}

void ToneSynthesiser::render(std::span<float> output,
                             const std::function<std::optional<Tone>()>& next_tone) {
  std::size_t done = 0;
  while (done < output.size()) {
    if (samples_left_ > 0) {
      done += render_tone(output.subspan(done));
      continue;
    }
    if (const std::optional<Tone> tone = next_tone()) {
      start_tone(*tone);
      continue;
    }
    const std::size_t count = std::min(kIdleSamples, output.size() - done);
    render_silence(output.subspan(done, count));
    done += count;
  }
}

std::vector<float> render_tones(std::span<const Tone> tones, int sample_rate_hz,
                                SpeakerFilter filter) {
  ToneSynthesiser synthesiser(sample_rate_hz, filter);
  std::vector<float> samples;
  for (const Tone& tone : tones) {
    const auto start = samples.size();
    samples.resize(start + static_cast<std::size_t>(synthesiser.start_tone(tone)));
    synthesiser.render_tone(std::span(samples).subspan(start));
  }
  return samples;
}

}  // namespace vesk
