#include "display/tone_synthesiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk {
namespace {

constexpr double kTickSecondsExpected = 65536.0 / 1193180.0;

std::vector<Tone> falling_whistle() {
  std::vector<Tone> tones;
  for (float frequency = 2500.0F; frequency >= 1000.0F; frequency -= 7.0F) {
    tones.push_back({static_cast<int>(std::lround(frequency)), 0.35F});
  }
  return tones;
}

std::vector<Tone> explosion_first_part() {
  std::vector<Tone> tones;
  for (float frequency = 32500.0F; frequency >= 25000.0F; frequency -= 250.0F) {
    tones.push_back({static_cast<int>(std::lround(frequency)), 0.05F});
  }
  return tones;
}

std::vector<Tone> explosion() {
  std::vector<Tone> tones = explosion_first_part();
  for (float frequency = 10000.0F; frequency <= 20000.0F; frequency += 250.0F) {
    tones.push_back({static_cast<int>(std::lround(frequency)), 0.075F});
  }
  for (float frequency = 10000.0F; frequency >= 37.0F; frequency -= 500.0F) {
    tones.push_back({static_cast<int>(std::lround(frequency)), 1.0F});
  }
  return tones;
}

double exact_samples(float duration_ticks, int sample_rate_hz) {
  return static_cast<double>(duration_ticks) * kTickSecondsExpected * sample_rate_hz;
}

// Where each tone begins in the output, and where the last one ends, counting the output's lag.
std::vector<double> tone_boundaries(const std::vector<Tone>& tones, int sample_rate_hz) {
  std::vector<double> boundaries{ToneSynthesiser::kLatencySamples};
  double exact = 0.0;
  for (const Tone& tone : tones) {
    exact += exact_samples(tone.duration_ticks, sample_rate_hz);
    boundaries.push_back(std::round(exact) + ToneSynthesiser::kLatencySamples);
  }
  return boundaries;
}

double rms(std::span<const float> samples) {
  double sum = 0.0;
  for (const float sample : samples) {
    sum += static_cast<double>(sample) * sample;
  }
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// The wave between its samples, rebuilt by windowed-sinc interpolation from the samples around.
double wave_at(std::span<const float> samples, double time) {
  constexpr int kReach = 24;
  const auto centre = static_cast<long>(std::floor(time));
  double value = 0.0;
  for (long index = centre - kReach + 1; index <= centre + kReach; ++index) {
    if (index < 0 || index >= static_cast<long>(samples.size())) {
      continue;
    }
    const double offset = time - static_cast<double>(index);
    const double sinc =
        offset == 0.0 ? 1.0 : std::sin(std::numbers::pi * offset) / (std::numbers::pi * offset);
    const double window = std::cos(std::numbers::pi * offset / (2.0 * kReach));
    value += samples[static_cast<std::size_t>(index)] * sinc * window * window;
  }
  return value;
}

// Times (in samples) at which the wave crosses zero, found between samples by bisection.
std::vector<double> zero_crossings(std::span<const float> samples, std::size_t from,
                                   std::size_t to) {
  std::vector<double> crossings;
  for (std::size_t index = std::max<std::size_t>(from, 1); index < to; ++index) {
    const bool rising = samples[index - 1] < 0.0F;
    if (rising == (samples[index] < 0.0F)) {
      continue;
    }
    double low = static_cast<double>(index - 1);
    double high = static_cast<double>(index);
    for (int step = 0; step < 20; ++step) {
      const double middle = (low + high) / 2.0;
      ((wave_at(samples, middle) < 0.0) == rising ? low : high) = middle;
    }
    crossings.push_back((low + high) / 2.0);
  }
  return crossings;
}

// Magnitude spectrum of a Blackman-Harris-windowed block whose length is a power of two.
std::vector<double> magnitude_spectrum(std::span<const float> block) {
  const std::size_t size = block.size();
  std::vector<std::complex<double>> bins(size);
  for (std::size_t index = 0; index < size; ++index) {
    const double angle =
        2.0 * std::numbers::pi * static_cast<double>(index) / static_cast<double>(size - 1);
    const double window = 0.35875 - 0.48829 * std::cos(angle) + 0.14128 * std::cos(2 * angle) -
                          0.01168 * std::cos(3 * angle);
    bins[index] = block[index] * window;
  }
  for (std::size_t index = 1, reversed = 0; index < size; ++index) {
    std::size_t bit = size >> 1;
    for (; (reversed & bit) != 0; bit >>= 1) {
      reversed ^= bit;
    }
    reversed ^= bit;
    if (index < reversed) {
      std::swap(bins[index], bins[reversed]);
    }
  }
  for (std::size_t length = 2; length <= size; length <<= 1) {
    const std::complex<double> turn =
        std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(length));
    for (std::size_t start = 0; start < size; start += length) {
      std::complex<double> twiddle = 1.0;
      for (std::size_t offset = 0; offset < length / 2; ++offset) {
        const std::complex<double> even = bins[start + offset];
        const std::complex<double> odd = bins[start + offset + length / 2] * twiddle;
        bins[start + offset] = even + odd;
        bins[start + offset + length / 2] = even - odd;
        twiddle *= turn;
      }
    }
  }
  std::vector<double> magnitudes(size / 2);
  for (std::size_t index = 0; index < size / 2; ++index) {
    magnitudes[index] = std::abs(bins[index]);
  }
  return magnitudes;
}

struct PitchCase {
  int frequency_hz;
  int divisor;  // the whole divisor nearest to 1193182 / frequency
};

void PrintTo(const PitchCase& pitch, std::ostream* out) {
  *out << pitch.frequency_hz << " Hz, divisor " << pitch.divisor;
}

class ToneSynthesiserPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(ToneSynthesiserPitch, SoundsAtTheTimersPitch) {
  // Given a long tone rendered at 48 kHz
  const PitchCase pitch = GetParam();
  const double expected_hz = 1193182.0 / pitch.divisor;
  const std::vector<Tone> tones{{pitch.frequency_hz, 10.0F}};
  const std::vector<float> samples = render_tones(tones, 48000, SpeakerFilter::kOff);
  // When its cycles are counted by the wave's rising zero crossings away from the ends
  std::vector<double> crossings = zero_crossings(samples, 1000, samples.size() - 1000);
  std::erase_if(crossings,
                [&](double time) { return samples[static_cast<std::size_t>(time) + 1] < 0.0F; });
  ASSERT_GT(crossings.size(), 15U);
  const double measured_hz =
      static_cast<double>(crossings.size() - 1) * 48000.0 / (crossings.back() - crossings.front());
  // Then the timer's function and the wave both give the divided pitch
  EXPECT_DOUBLE_EQ(timer_pitch_hz(pitch.frequency_hz), expected_hz);
  EXPECT_NEAR(measured_hz, expected_hz, 0.01);
}

INSTANTIATE_TEST_SUITE_P(ToneSynthesiser, ToneSynthesiserPitch,
                         ::testing::Values(PitchCase{1000, 1193}, PitchCase{3000, 398},
                                           PitchCase{4000, 298}, PitchCase{2500, 477},
                                           PitchCase{1002, 1191}, PitchCase{440, 2712},
                                           PitchCase{37, 32248}),
                         [](const ::testing::TestParamInfo<PitchCase>& param_info) {
                           return "Tone" + std::to_string(param_info.param.frequency_hz) + "Hz";
                         });

struct LengthCase {
  int sample_rate_hz;
  float duration_ticks;
};

void PrintTo(const LengthCase& length, std::ostream* out) {
  *out << length.duration_ticks << " tick at " << length.sample_rate_hz << " Hz";
}

// The sound effects' short durations read as fractions of a tick; others in thousandths.
std::string tick_fraction_name(float duration_ticks) {
  if (duration_ticks == 0.05F) {
    return "TwentiethTick";
  }
  if (duration_ticks == 0.075F) {
    return "ThreeFortiethsTick";
  }
  if (duration_ticks == 0.35F) {
    return "SevenTwentiethsTick";
  }
  return std::to_string(std::lround(duration_ticks * 1000.0F)) + "ThousandthsTick";
}

class ToneSynthesiserLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ToneSynthesiserLength, CarriesEachFractionToTheNextTone) {
  // Given many tones of one short duration
  const LengthCase length = GetParam();
  ToneSynthesiser synthesiser(length.sample_rate_hz, SpeakerFilter::kOn);
  const double exact = exact_samples(length.duration_ticks, length.sample_rate_hz);
  std::int64_t total = 0;
  for (int count = 1; count <= 2000; ++count) {
    // When each is started in turn
    const std::int64_t samples = synthesiser.start_tone({1000, length.duration_ticks});
    total += samples;
    // Then each lasts its length rounded down or up, and together they never drift
    ASSERT_TRUE(samples == static_cast<std::int64_t>(std::floor(exact)) ||
                samples == static_cast<std::int64_t>(std::ceil(exact)))
        << "tone " << count << " lasts " << samples << " samples";
    ASSERT_EQ(total, std::llround(exact * count)) << "after tone " << count;
    EXPECT_EQ(synthesiser.samples_left_in_tone(), samples);
    std::vector<float> block(static_cast<std::size_t>(samples) + 5);
    ASSERT_EQ(synthesiser.render_tone(block), static_cast<std::size_t>(samples));
    EXPECT_EQ(synthesiser.samples_left_in_tone(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(ToneSynthesiser, ToneSynthesiserLength,
                         ::testing::Values(LengthCase{48000, 0.05F}, LengthCase{48000, 0.075F},
                                           LengthCase{48000, 0.35F}, LengthCase{44100, 0.05F},
                                           LengthCase{22050, 0.075F}, LengthCase{96000, 0.35F},
                                           LengthCase{8000, 0.05F}),
                         [](const ::testing::TestParamInfo<LengthCase>& param_info) {
                           return tick_fraction_name(param_info.param.duration_ticks) + "At" +
                                  std::to_string(param_info.param.sample_rate_hz) + "Hz";
                         });

TEST(ToneSynthesiser, ShortestToneIsAboutOneHundredAndThirtyTwoSamplesAt48Khz) {
  // Given a synthesiser at 48 kHz
  ToneSynthesiser synthesiser(48000);
  // When five tones of 0.05 tick (131.82 samples each) start one after another
  std::vector<std::int64_t> lengths;
  for (int count = 0; count < 5; ++count) {
    lengths.push_back(synthesiser.start_tone({32500, 0.05F}));
    std::vector<float> block(static_cast<std::size_t>(lengths.back()));
    synthesiser.render_tone(block);
  }
  // Then the fractions add up to one sample less in the third
  EXPECT_EQ(lengths, (std::vector<std::int64_t>{132, 132, 131, 132, 132}));
}

TEST(ToneSynthesiser, WholeSoundsLastTheirSummedLength) {
  for (const int sample_rate_hz : {48000, 44100, 22050}) {
    for (const std::vector<Tone>& tones : {falling_whistle(), explosion()}) {
      // Given a whole sound
      double exact = 0.0;
      for (const Tone& tone : tones) {
        exact += exact_samples(tone.duration_ticks, sample_rate_hz);
      }
      // When it is rendered
      const std::vector<float> samples = render_tones(tones, sample_rate_hz, SpeakerFilter::kOn);
      // Then it lasts its exact length, rounded once
      EXPECT_EQ(static_cast<std::int64_t>(samples.size()), std::llround(exact))
          << tones.size() << " tones at " << sample_rate_hz << " Hz";
    }
  }
}

TEST(ToneSynthesiser, PlaysAtMinus12Dbfs) {
  // Given a 1000 Hz tone without the speaker's filter
  const std::vector<Tone> tones{{1000, 10.0F}};
  // When it is rendered
  const std::vector<float> samples = render_tones(tones, 48000, SpeakerFilter::kOff);
  // Then its power is that of a square wave of height 0.25, and its ripple stays small
  const auto middle = std::span(samples).subspan(1000, samples.size() - 2000);
  EXPECT_NEAR(20.0 * std::log10(rms(middle)), -12.04, 0.2);
  const float peak = *std::max_element(middle.begin(), middle.end(),
                                       [](float a, float b) { return std::abs(a) < std::abs(b); });
  EXPECT_LT(std::abs(peak), 0.25F * 1.2F);
}

TEST(ToneSynthesiser, ToneSplitIntoPiecesSoundsLikeOneTone) {
  for (const SpeakerFilter filter : {SpeakerFilter::kOff, SpeakerFilter::kOn}) {
    // Given one tone of 2 ticks and the same tone as 40 pieces of 0.05 tick
    const std::vector<Tone> whole{{1000, 2.0F}};
    const std::vector<Tone> pieces(40, Tone{1000, 0.05F});
    // When both are rendered
    const std::vector<float> one = render_tones(whole, 48000, filter);
    const std::vector<float> many = render_tones(pieces, 48000, filter);
    // Then the joins leave no trace: same length, same wave (no phase reset, gap or click)
    ASSERT_EQ(one.size(), many.size());
    double largest_difference = 0.0;
    for (std::size_t index = 0; index < one.size(); ++index) {
      largest_difference =
          std::max(largest_difference, static_cast<double>(std::abs(one[index] - many[index])));
    }
    EXPECT_LT(largest_difference, 1e-5);
  }
}

TEST(ToneSynthesiser, SweepsJoinWithoutClicks) {
  for (const std::vector<Tone>& tones : {falling_whistle(), explosion()}) {
    for (const SpeakerFilter filter : {SpeakerFilter::kOff, SpeakerFilter::kOn}) {
      // Given a sweep rendered at 48 kHz
      const std::vector<float> samples = render_tones(tones, 48000, filter);
      const std::vector<double> boundaries = tone_boundaries(tones, 48000);
      // When the steps from one sample to the next are compared at the joins and inside tones
      std::vector<bool> near_join(samples.size(), false);
      for (const double boundary : boundaries) {
        for (int offset = -2; offset <= 2; ++offset) {
          const auto index = static_cast<std::size_t>(boundary + offset);
          if (index < samples.size()) {
            near_join[index] = true;
          }
        }
      }
      float largest_at_joins = 0.0F;
      float largest_inside = 0.0F;
      for (std::size_t index = 1; index < samples.size(); ++index) {
        const float jump = std::abs(samples[index] - samples[index - 1]);
        float& largest = near_join[index] ? largest_at_joins : largest_inside;
        largest = std::max(largest, jump);
      }
      // Then no join jumps further than the wave's own edges do
      EXPECT_GT(largest_inside, 0.0F);
      EXPECT_LE(largest_at_joins, largest_inside * 1.01F) << tones.size() << " tones";
    }
  }
}

TEST(ToneSynthesiser, PhaseRunsOnAcrossJoins) {
  // Given the falling whistle, whose tones are each a few dozen half-cycles long
  const std::vector<Tone> tones = falling_whistle();
  const std::vector<float> samples = render_tones(tones, 48000, SpeakerFilter::kOff);
  const std::vector<double> boundaries = tone_boundaries(tones, 48000);
  const auto half_period = [&](std::size_t tone) {
    return 48000.0 / (2.0 * timer_pitch_hz(tones[tone].frequency_hz));
  };
  const auto tone_at = [&](double time) {
    const auto next = std::upper_bound(boundaries.begin(), boundaries.end(), time);
    return static_cast<std::size_t>(next - boundaries.begin() - 1);
  };
  // When the time between each pair of zero crossings is measured
  const std::vector<double> crossings = zero_crossings(
      samples, static_cast<std::size_t>(boundaries.front()) + ToneSynthesiser::kStepTaps,
      samples.size());
  ASSERT_GT(crossings.size(), 3000U);
  for (std::size_t index = 1; index < crossings.size(); ++index) {
    // Then it lies between the half-periods of the tones it spans: a reset phase or a gap
    // would cut a half-cycle short or stretch it
    const std::size_t first = tone_at(crossings[index - 1]);
    const std::size_t last = tone_at(crossings[index]);
    ASSERT_LT(last, tones.size());
    const double shortest = std::min(half_period(first), half_period(last));
    const double longest = std::max(half_period(first), half_period(last));
    const double interval = crossings[index] - crossings[index - 1];
    ASSERT_GE(interval, shortest - 0.02) << "at sample " << crossings[index];
    ASSERT_LE(interval, longest + 0.02) << "at sample " << crossings[index];
  }
}

class ToneSynthesiserUltrasonic : public ::testing::TestWithParam<int> {};

TEST_P(ToneSynthesiserUltrasonic, ExplosionOpensWithSilenceThatKeepsItsTime) {
  // Given the explosion, whose first 31 tones lie above the Nyquist limit
  const int sample_rate_hz = GetParam();
  const std::vector<Tone> tones = explosion();
  const std::vector<float> samples = render_tones(tones, sample_rate_hz, SpeakerFilter::kOff);
  // When its first part is rendered
  const std::int64_t first_part = std::llround(exact_samples(0.05F, sample_rate_hz) * 31);
  const auto opening =
      std::span(samples).first(static_cast<std::size_t>(first_part) +
                               ToneSynthesiser::kLatencySamples - ToneSynthesiser::kStepTaps / 2);
  // Then it is silent, and the audible part begins after its full length
  EXPECT_LT(rms(opening), 1e-6);
  const auto first_loud = std::find_if(samples.begin(), samples.end(), [](float sample) {
    return std::abs(sample) > ToneSynthesiser::kAmplitude / 2;
  });
  EXPECT_NEAR(static_cast<double>(first_loud - samples.begin()),
              static_cast<double>(first_part + ToneSynthesiser::kLatencySamples), 1.0);
}

INSTANTIATE_TEST_SUITE_P(ToneSynthesiser, ToneSynthesiserUltrasonic,
                         ::testing::Values(48000, 44100),
                         [](const ::testing::TestParamInfo<int>& sample_rate) {
                           return "At" + std::to_string(sample_rate.param) + "Hz";
                         });

TEST(ToneSynthesiser, UltrasonicTonesSoundWhereTheRateAllowsThem) {
  // Given the explosion's first part at 96 kHz, where its pitches lie below the Nyquist limit
  const std::vector<Tone> tones = explosion_first_part();
  // When it is rendered
  const std::vector<float> samples = render_tones(tones, 96000, SpeakerFilter::kOff);
  // Then it sounds (as the sine its harmonics leave behind)
  EXPECT_GT(rms(std::span(samples).subspan(100)), 0.15);
}

struct AliasCase {
  int frequency_hz;
  int sample_rate_hz;
};

void PrintTo(const AliasCase& alias, std::ostream* out) {
  *out << alias.frequency_hz << " Hz at " << alias.sample_rate_hz << " Hz";
}

class ToneSynthesiserAliasing : public ::testing::TestWithParam<AliasCase> {};

TEST_P(ToneSynthesiserAliasing, HighToneHasNothingBelowTwelveKilohertz) {
  // Given a high tone, most of whose harmonics lie above the Nyquist limit
  const AliasCase alias = GetParam();
  const std::vector<Tone> tones{{alias.frequency_hz, 5.0F}};
  const std::vector<float> samples = render_tones(tones, alias.sample_rate_hz, SpeakerFilter::kOff);
  // When its spectrum is taken away from the ends
  constexpr std::size_t kBlock = 8192;
  ASSERT_GT(samples.size(), kBlock + 2000);
  const std::vector<double> spectrum = magnitude_spectrum(std::span(samples).subspan(1000, kBlock));
  const double bin_hz = static_cast<double>(alias.sample_rate_hz) / kBlock;
  const auto own_bin =
      static_cast<std::size_t>(std::lround(timer_pitch_hz(alias.frequency_hz) / bin_hz));
  const double own = *std::max_element(spectrum.begin() + static_cast<long>(own_bin) - 3,
                                       spectrum.begin() + static_cast<long>(own_bin) + 4);
  const auto audible_end = static_cast<std::size_t>(12000.0 / bin_hz);
  const double strongest_fold =
      *std::max_element(spectrum.begin() + 4, spectrum.begin() + static_cast<long>(audible_end));
  // Then no folded harmonic comes within 100 dB of the tone itself
  EXPECT_LT(20.0 * std::log10(strongest_fold / own), -100.0);
}

INSTANTIATE_TEST_SUITE_P(ToneSynthesiser, ToneSynthesiserAliasing,
                         ::testing::Values(AliasCase{15000, 48000}, AliasCase{17000, 48000},
                                           AliasCase{20000, 48000}, AliasCase{13000, 48000},
                                           AliasCase{16000, 44100}, AliasCase{19000, 44100}),
                         [](const ::testing::TestParamInfo<AliasCase>& param_info) {
                           return "Tone" + std::to_string(param_info.param.frequency_hz) + "HzAt" +
                                  std::to_string(param_info.param.sample_rate_hz) + "Hz";
                         });

TEST(ToneSynthesiser, SpeakerFilterSoftensTheHighsAndFallsQuietAfter) {
  const auto loudness = [](int frequency_hz, SpeakerFilter filter) {
    const std::vector<Tone> tones{{frequency_hz, 5.0F}};
    const std::vector<float> samples = render_tones(tones, 48000, filter);
    return rms(std::span(samples).subspan(2000));
  };
  // Given tones in the middle and at the top of the range, with and without the filter
  // Then the middle passes and the top is softened
  EXPECT_GT(loudness(1000, SpeakerFilter::kOn), 0.85 * loudness(1000, SpeakerFilter::kOff));
  EXPECT_LT(loudness(15000, SpeakerFilter::kOn), 0.2 * loudness(15000, SpeakerFilter::kOff));
  // And silence after a tone settles to nothing, leaving no offset behind
  ToneSynthesiser synthesiser(48000, SpeakerFilter::kOn);
  std::vector<float> block(48000);
  synthesiser.start_tone({440, 5.0F});
  synthesiser.render_tone(block);
  synthesiser.render_silence(block);
  EXPECT_LT(rms(std::span(block).last(4800)), 1e-5);
}

TEST(ToneSynthesiser, RendersTheSameInAnyBlockSize) {
  // Given the falling whistle rendered in one piece
  std::vector<Tone> tones = falling_whistle();
  const std::vector<float> expected = render_tones(tones, 48000, SpeakerFilter::kOn);
  for (const std::size_t block_size : {1U, 7U, 256U, 4096U}) {
    // When it is pulled through `render` in blocks, as the audio callback does
    ToneSynthesiser synthesiser(48000, SpeakerFilter::kOn);
    std::size_t next = 0;
    const std::function<std::optional<Tone>()> next_tone = [&]() -> std::optional<Tone> {
      if (next == tones.size()) {
        return std::nullopt;
      }
      return tones[next++];
    };
    std::vector<float> samples(expected.size() + 1000);
    for (std::size_t start = 0; start < samples.size(); start += block_size) {
      const std::size_t count = std::min(block_size, samples.size() - start);
      synthesiser.render(std::span(samples).subspan(start, count), next_tone);
    }
    // Then the samples are the same, and silence follows
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), samples.begin()))
        << "blocks of " << block_size;
    EXPECT_LT(rms(std::span(samples).last(500)), 1e-3);
  }
}

TEST(ToneSynthesiser, QuietTonesAndBadDurationsAreHandled) {
  // Given a synthesiser
  ToneSynthesiser synthesiser(48000, SpeakerFilter::kOff);
  // When tones without a length, or with an undefined one, are started
  // Then they take no samples
  EXPECT_EQ(synthesiser.start_tone({1000, 0.0F}), 0);
  EXPECT_EQ(synthesiser.start_tone({1000, -1.0F}), 0);
  EXPECT_EQ(synthesiser.start_tone({1000, std::numeric_limits<float>::quiet_NaN()}), 0);
  // And an endless one is held to a length that can be counted
  EXPECT_GT(synthesiser.start_tone({1000, std::numeric_limits<float>::infinity()}), 0);
  // And a frequency the timer cannot make keeps its time in silence
  std::vector<float> block(500, 1.0F);
  synthesiser.render_silence(block);
  EXPECT_EQ(synthesiser.start_tone({0, 1.0F}), std::llround(exact_samples(1.0F, 48000)));
  synthesiser.render_tone(block);
  EXPECT_EQ(rms(block), 0.0);
}

TEST(ToneSynthesiser, RefusesRatesTooLowToPlay) {
  for (const int sample_rate_hz : {0, -48000, 999}) {
    EXPECT_THROW(ToneSynthesiser{sample_rate_hz}, std::invalid_argument) << sample_rate_hz;
  }
}

}  // namespace
}  // namespace vesk
