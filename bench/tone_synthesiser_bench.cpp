// How much faster than real time the synthesiser renders the game's longest sounds.

#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <vector>

#include "display/tone_synthesiser.h"

namespace vesk {
namespace {

// Renders two long tone sequences block by block, with the speaker filter on and off, and reports
// how many seconds of audio come out per second of work. falling_whistle() and explosion() build
// the tone lists; render_in_blocks() feeds them to a fresh ToneSynthesiser in each iteration
// through a callback that hands out one tone at a time. Comparing the two filter settings shows
// what the filter costs.
constexpr int kSampleRateHz = 48000;
constexpr std::size_t kCallbackFrames = 512;

std::vector<Tone> falling_whistle() {
  std::vector<Tone> tones;
  // Gives 215 tones, from 2500 Hz down to 1002 Hz, lasting 75.25 ticks in all.
  for (float frequency = 2500.0F; frequency >= 1000.0F; frequency -= 7.0F) {
    tones.push_back({static_cast<int>(std::lround(frequency)), 0.35F});
  }
  return tones;
}

std::vector<Tone> explosion() {
  std::vector<Tone> tones;
  for (float frequency = 32500.0F; frequency >= 25000.0F; frequency -= 250.0F) {
    tones.push_back({static_cast<int>(std::lround(frequency)), 0.05F});
  }
  for (float frequency = 10000.0F; frequency <= 20000.0F; frequency += 250.0F) {
    tones.push_back({static_cast<int>(std::lround(frequency)), 0.075F});
  }
  // Ends at 500 Hz, the twentieth tone, since the next step would be 0. These twenty ticks are
  // most of the sound's 24.625.
  for (float frequency = 10000.0F; frequency >= 37.0F; frequency -= 500.0F) {
    tones.push_back({static_cast<int>(std::lround(frequency)), 1.0F});
  }
  return tones;
}

// Renders the sound in callback-sized blocks, as the audio device asks for it.
void render_in_blocks(benchmark::State& state, const std::vector<Tone>& tones,
                      SpeakerFilter filter) {
  double seconds = 0.0;
  for (const Tone& tone : tones) {
    seconds += tone_seconds(tone.duration_ticks);
  }
  const auto samples = static_cast<std::size_t>(std::llround(seconds * kSampleRateHz));
  std::vector<float> block(kCallbackFrames);
  for (auto _ : state) {
    // Built anew so that no tone or filter state carries over from the previous iteration.
    ToneSynthesiser synthesiser(kSampleRateHz, filter);
    std::size_t next = 0;
    const std::function<std::optional<Tone>()> next_tone = [&]() -> std::optional<Tone> {
      if (next == tones.size()) {
        return std::nullopt;
      }
      return tones[next++];
    };
    // Whole blocks are rendered, so the last may run past the end of the sound; next_tone then
    // returns nullopt.
    for (std::size_t done = 0; done < samples; done += block.size()) {
      synthesiser.render(block, next_tone);
      benchmark::DoNotOptimize(block.data());
    }
    benchmark::ClobberMemory();
  }
  // Audio seconds rendered divided by the time taken: 20 means twenty times faster than playback.
  state.counters["x_real_time"] = benchmark::Counter(
      seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["audio_ms"] = seconds * 1000.0;
}

void falling_whistle_filtered(benchmark::State& state) {
  render_in_blocks(state, falling_whistle(), SpeakerFilter::kOn);
}
void falling_whistle_unfiltered(benchmark::State& state) {
  render_in_blocks(state, falling_whistle(), SpeakerFilter::kOff);
}
void explosion_filtered(benchmark::State& state) {
  render_in_blocks(state, explosion(), SpeakerFilter::kOn);
}
void explosion_unfiltered(benchmark::State& state) {
  render_in_blocks(state, explosion(), SpeakerFilter::kOff);
}

BENCHMARK(falling_whistle_filtered)->Unit(benchmark::kMillisecond);
BENCHMARK(falling_whistle_unfiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(explosion_filtered)->Unit(benchmark::kMillisecond);
BENCHMARK(explosion_unfiltered)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vesk
