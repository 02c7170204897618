#include "display/sdl/audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "display/tone_queue.h"
#include "display/tone_synthesiser.h"

namespace vesk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWantedSampleRateHz = 48000;
constexpr Uint16 kWantedBlockFrames = 512;  // about 11 ms at 48 kHz

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void ignore_alsa_error(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                       const char* /*format*/, ...) {}

// Without a sound card the ALSA library writes a screenful of lines to standard error as SDL
// looks for one, although SDL reports the failure to us anyway. Its error handler is set in
// the copy of the library SDL has loaded, if any: no dependency of our own on it.
void silence_alsa_errors() {
  void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) {
    return;
  }
  if (void* symbol = dlsym(library, "snd_lib_error_set_handler")) {
    reinterpret_cast<SetAlsaErrorHandler>(symbol)(&ignore_alsa_error);
  }
  dlclose(library);
}

}  // namespace

struct AudioOutput::State {
  explicit State(AudioRest rest_times) : rest(rest_times) {}

  const AudioRest rest;
  ToneQueue queue{kToneQueueLength};
  bool subsystem_started = false;
  SDL_AudioDeviceID device = 0;
  AudioState audio_state = AudioState::kNoDevice;
  Clock::time_point paused_at{};

  // Owned by the audio callback while the device plays; the program's thread touches them
  // only while the device is paused or closed, when the callback is never called.
  std::unique_ptr<ToneSynthesiser> synthesiser;
  std::size_t channels = 1;
  std::vector<float> mono_block;  // spread over the device's channels when it has several
  std::int64_t silent_samples = 0;
  std::int64_t settle_samples = 0;
  bool tone_taken = false;
  // Set by the callback while the speaker has been silent for settle_samples.
  std::atomic<bool> settled{false};

  const std::function<std::optional<Tone>()> next_tone = [this] {
    std::optional<Tone> tone = queue.next_tone();
    tone_taken = tone_taken || tone.has_value();
    return tone;
  };

  static void SDLCALL fill(void* user_data, Uint8* stream, int length_bytes) {
    static_cast<State*>(user_data)->fill(std::span(
        reinterpret_cast<float*>(stream), static_cast<std::size_t>(length_bytes) / sizeof(float)));
  }

  void fill(std::span<float> samples) {
    queue.note_audio_alive();
    tone_taken = false;
    render(samples);
    if (tone_taken || synthesiser->samples_left_in_tone() > 0) {
      silent_samples = 0;
    } else {
      silent_samples += static_cast<std::int64_t>(samples.size() / channels);
    }
    settled.store(silent_samples >= settle_samples, std::memory_order_release);
  }

  void render(std::span<float> samples) {
    if (channels == 1) {
      synthesiser->render(samples, next_tone);
      return;
    }
    const std::size_t frames = samples.size() / channels;
    for (std::size_t done = 0; done < frames;) {
      const std::size_t count = std::min(mono_block.size(), frames - done);
      const std::span block = std::span(mono_block).first(count);
      synthesiser->render(block, next_tone);
      for (std::size_t frame = 0; frame < count; ++frame) {
        std::fill_n(samples.begin() + static_cast<std::ptrdiff_t>((done + frame) * channels),
                    channels, block[frame]);
      }
      done += count;
    }
  }

  // Opens the default device, paused; false when it cannot be had.
  bool open_device() {
    SDL_AudioSpec wanted{};
    wanted.freq = kWantedSampleRateHz;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = kWantedBlockFrames;
    wanted.callback = &State::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // Whatever rate, channel count and block size the device prefers; SDL converts the format.
    device =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
      return false;
    }
    if (obtained.freq < ToneSynthesiser::kLowestSampleRateHz || obtained.channels == 0) {
      close_device();
      return false;
    }
    synthesiser = std::make_unique<ToneSynthesiser>(obtained.freq, SpeakerFilter::kOn);
    channels = obtained.channels;
    mono_block.assign(std::max<std::size_t>(obtained.samples, kWantedBlockFrames), 0.0F);
    settle_samples = static_cast<std::int64_t>(
        std::chrono::duration<double>(rest.pause_after).count() * obtained.freq);
    silent_samples = 0;
    settled.store(false);
    audio_state = AudioState::kPaused;
    paused_at = Clock::now();
    return true;
  }

  void close_device() {
    if (device != 0) {
      // Waits for a callback under way, then the callback is never called again.
      SDL_CloseAudioDevice(device);
      device = 0;
    }
    synthesiser.reset();
  }

  // Pausing or closing changes nothing the speaker plays: the synthesiser, left silent, would
  // have gone on making silence, and the next tone starts afresh either way.
  void rest_if_quiet() {
    if (audio_state == AudioState::kPaused) {
      if (Clock::now() - paused_at >= rest.close_after) {
        close_device();
        audio_state = AudioState::kClosed;
      }
      return;
    }
    if (audio_state != AudioState::kPlaying || !settled.load(std::memory_order_acquire) ||
        queue.size() > 0) {
      return;
    }
    // Only this thread queues tones, so none can arrive between the check and the pause; the
    // pause waits for a callback under way.
    SDL_PauseAudioDevice(device, 1);
    audio_state = AudioState::kPaused;
    paused_at = Clock::now();
  }

  // Makes the device play again before a tone goes in, so that it plays whenever one waits.
  void wake() {
    if (audio_state == AudioState::kClosed) {
      if (queue.drain() != ToneDrain::kByAudio || !open_device()) {
        audio_state = AudioState::kNoDevice;
        queue.drain_by_wall_clock();
        return;
      }
    }
    if (audio_state != AudioState::kPaused) {
      return;
    }
    silent_samples = 0;
    settled.store(false, std::memory_order_release);
    audio_state = AudioState::kPlaying;
    SDL_PauseAudioDevice(device, 0);
  }

  // A device that has stopped (unplugged, its server gone) hands the queue to the wall clock.
  void watch_device() {
    if (device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
      queue.drain_by_wall_clock();
    }
  }

  std::function<void()> watching(const std::function<void()>& keep_alive) {
    return [this, &keep_alive] {
      watch_device();
      keep_alive();
    };
  }
};

AudioOutput::AudioOutput(AudioRest rest) : state_(std::make_unique<State>(rest)) {}

AudioOutput::~AudioOutput() {
  close();
}

bool AudioOutput::open() {
  State& state = *state_;
  if (state.audio_state != AudioState::kNoDevice) {
    return true;
  }
  silence_alsa_errors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return false;
  }
  state.subsystem_started = true;
  // A library SDL loads only now gets the same treatment before any device is opened.
  silence_alsa_errors();
  if (!state.open_device()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.subsystem_started = false;
    return false;
  }
  state.queue.drain_by_audio();
  if (state.queue.size() > 0) {
    state.wake();
  }
  return true;
}

void AudioOutput::queue_tone(int frequency_hz, float duration_ticks,
                             const std::function<void()>& keep_alive) {
  state_->watch_device();
  state_->wake();
  state_->queue.push(Tone{frequency_hz, duration_ticks}, state_->watching(keep_alive));
}

void AudioOutput::wait_until_drained(const std::function<void()>& keep_alive) {
  state_->watch_device();
  state_->queue.wait_until_empty(state_->watching(keep_alive));
}

void AudioOutput::rest_if_quiet() {
  state_->rest_if_quiet();
}

bool AudioOutput::sounding_through_device() const {
  return state_->audio_state != AudioState::kNoDevice &&
         state_->queue.drain() == ToneDrain::kByAudio;
}

AudioState AudioOutput::state() const {
  return state_->audio_state;
}

void AudioOutput::close() {
  State& state = *state_;
  state.queue.clear();
  state.queue.drain_by_wall_clock();
  state.close_device();
  state.audio_state = AudioState::kNoDevice;
  if (state.subsystem_started) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.subsystem_started = false;
  }
}

}  // namespace vesk
