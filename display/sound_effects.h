#pragma once
// Every sound of the suite, as counting loops over single-precision frequencies.

#include <array>
#include <cstddef>

#include "display/machine.h"

namespace vesk {

// What each of the game programs' six sound durations times.
enum class SoundDuration {
  signal_note,           // the three-note signal's first two notes
  signal_last_note,      // and its last
  whistle_step,          // each step of the falling whistle
  explosion_first_step,  // each step of the explosion's three sweeps
  explosion_second_step,
  explosion_third_step,
};

// The game programs' table of six durations in ticks, set at every game's start.
struct SoundDurations {
  std::array<float, 6> values = {30.0F, 35.0F, 0.35F, 0.05F, 0.075F, 1.0F};
  float operator[](SoundDuration duration) const {
    return values[static_cast<std::size_t>(duration)];
  }
};

// The launcher's title signal: 3000 Hz 30 ticks, 4000 Hz 35 ticks, 3000 Hz 30 ticks.
void play_title_signal(Machine& machine);
// The games' signal: 3000 Hz, 4000 Hz, 3000 Hz for durations 0, 0 and 1 (30, 30, 35 ticks).
void play_three_note_signal(Machine& machine, const SoundDurations& durations);
// 2500 Hz down by 7 Hz while at least 1000 Hz: 215 tones of duration 2.
void play_falling_whistle(Machine& machine, const SoundDurations& durations);
// Three sweeps: 32500 down to 25000, 10000 up to 20000, 10000 down to 500 Hz.
void play_explosion(Machine& machine, const SoundDurations& durations);

}  // namespace vesk
