#pragma once
// Every sound of the suite, as counting loops over single-precision frequencies.

#include "display/machine.h"

namespace vesk {

// The game programs' table of six durations in ticks (index 0..5).
struct SoundDurations {
  float values[6] = {30.0F, 35.0F, 0.35F, 0.05F, 0.075F, 1.0F};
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
