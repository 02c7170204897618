/*
 * Plays queued tones through an SDL audio device and lets the queue drain by the wall clock when
 * no device is open or the device stops. The caller pushes tones into the queue; SDL's callback,
 * usually on another thread, has the synthesiser pull them through next_tone and render float
 * samples. SDL holds a raw pointer to State, so State must outlive the device, which the
 * destructor ensures by calling close.
 */
#include "display/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "display/tone_queue.h"
#include "display/tone_synthesiser.h"

namespace vesk {
namespace {

constexpr int kWantedSampleRateHz = 48000;
constexpr Uint16 kWantedBlockFrames = 512;  // about 11 ms at 48 kHz

}  // namespace

struct AudioOutput::State {
  ToneQueue queue{kToneQueueLength};
  SDL_AudioDeviceID device = 0;
  // Owned by the audio callback while the device is open.
  std::unique_ptr<ToneSynthesiser> synthesiser;
  std::size_t channels = 1;
  std::vector<float> mono_block;  // spread over the device's channels when it has several
  // Captures this, so a State has to stay at the address where it was made.
  const std::function<std::optional<Tone>()> next_tone = [this] { return queue.next_tone(); };

  static void SDLCALL fill(void* user_data, Uint8* stream, int length_bytes) {
    // SDL gives the length in bytes over all channels: 2048 bytes are 512 float samples.
    static_cast<State*>(user_data)->fill(std::span(
        reinterpret_cast<float*>(stream), static_cast<std::size_t>(length_bytes) / sizeof(float)));
  }

  void fill(std::span<float> samples) {
    queue.note_audio_alive();
    if (channels == 1) {
      synthesiser->render(samples, next_tone);
      return;
    }
    const std::size_t frames = samples.size() / channels;
    // A callback block longer than mono_block is rendered in pieces: 1200 frames with a 512-frame
    // buffer go as 512, 512 and 176.
    for (std::size_t done = 0; done < frames;) {
      const std::size_t count = std::min(mono_block.size(), frames - done);
      const std::span block = std::span(mono_block).first(count);
      synthesiser->render(block, next_tone);
      for (std::size_t frame = 0; frame < count; ++frame) {
        // Samples are interleaved by channel. With two channels, done at 512 and frame 3, the
        // value goes to samples 1030 and 1031.
        std::fill_n(samples.begin() + static_cast<std::ptrdiff_t>((done + frame) * channels),
                    channels, block[frame]);
      }
      done += count;
    }
  }

  // A device that has stopped (unplugged, its server gone) hands the queue to the wall clock.
  void watch_device() {
    if (device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
      queue.drain_by_wall_clock();
    }
  }

  // Checks the device on each round of a wait, so a device that stops meanwhile cannot leave the
  // wait hanging on a silent callback. The result refers to keep_alive and must not outlive it.
  std::function<void()> watching(const std::function<void()>& keep_alive) {
    return [this, &keep_alive] {
      watch_device();
      keep_alive();
    };
  }
};

AudioOutput::AudioOutput() : state_(std::make_unique<State>()) {}

AudioOutput::~AudioOutput() {
  close();
}

bool AudioOutput::open() {
  State& state = *state_;
  if (state.device != 0) {
    return true;
  }
  // SDL counts these calls, so each success is paired with one SDL_QuitSubSystem, on the failure
  // paths below or in close.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedSampleRateHz;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kWantedBlockFrames;
  wanted.callback = &State::fill;
  wanted.userdata = &state;
  SDL_AudioSpec obtained{};
  // Whatever rate, channel count and block size the device prefers; SDL converts the format.
  state.device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                              SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (state.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  if (obtained.freq < ToneSynthesiser::kLowestSampleRateHz || obtained.channels == 0) {
    SDL_CloseAudioDevice(state.device);
    // Back to zero, so that close does not release the device and the subsystem a second time.
    state.device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  state.synthesiser = std::make_unique<ToneSynthesiser>(obtained.freq, SpeakerFilter::kOn);
  state.channels = obtained.channels;
  state.mono_block.assign(std::max<std::size_t>(obtained.samples, kWantedBlockFrames), 0.0F);
  state.queue.drain_by_audio();
  // A device opens paused. Playback starts only here, once the synthesiser, channel count and
  // buffer that the callback reads are in place.
  SDL_PauseAudioDevice(state.device, 0);
  return true;
}

void AudioOutput::queue_tone(int frequency_hz, float duration_ticks,
                             const std::function<void()>& keep_alive) {
  state_->watch_device();
  state_->queue.push(Tone{frequency_hz, duration_ticks}, state_->watching(keep_alive));
}

void AudioOutput::wait_until_drained(const std::function<void()>& keep_alive) {
  state_->watch_device();
  state_->queue.wait_until_empty(state_->watching(keep_alive));
}

bool AudioOutput::sounding_through_device() const {
  return state_->device != 0 && state_->queue.drain() == ToneDrain::kByAudio;
}

void AudioOutput::close() {
  State& state = *state_;
  state.queue.clear();
  state.queue.drain_by_wall_clock();
  if (state.device != 0) {
    // Waits for a callback under way, then the callback is never called again.
    SDL_CloseAudioDevice(state.device);
    state.device = 0;
    // Only after the device is closed, since a running callback still renders with it.
    state.synthesiser.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

}  // namespace vesk
