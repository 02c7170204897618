#include "display/audio_output.h"

#include <chrono>
#include <deque>
#include <thread>

namespace vesk {
namespace {

constexpr double kTickSeconds = 65536.0 / 1193180.0;
using Clock = std::chrono::steady_clock;

}  // namespace

// Placeholder until the synthesiser lands: every tone drains on the wall clock.
struct AudioOutput::State {
  std::deque<Clock::time_point> ends;
  void drain() {
    while (!ends.empty() && ends.front() <= Clock::now()) {
      ends.pop_front();
    }
  }
};

AudioOutput::AudioOutput() : state_(std::make_unique<State>()) {}
AudioOutput::~AudioOutput() = default;

bool AudioOutput::open() { return false; }

void AudioOutput::queue_tone(int /*frequency_hz*/, float duration_ticks,
                             const std::function<void()>& keep_alive) {
  state_->drain();
  while (state_->ends.size() >= kToneQueueLength) {
    keep_alive();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state_->drain();
  }
  const auto start = state_->ends.empty() ? Clock::now() : state_->ends.back();
  state_->ends.push_back(start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(duration_ticks * kTickSeconds)));
}

void AudioOutput::wait_until_drained(const std::function<void()>& keep_alive) {
  state_->drain();
  while (!state_->ends.empty()) {
    keep_alive();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state_->drain();
  }
}

void AudioOutput::close() { state_->ends.clear(); }

}  // namespace vesk
