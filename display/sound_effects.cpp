/*
 * Plays each sound as an ordered series of play_tone calls on the machine. Pitches are fixed here;
 * lengths come from SoundDurations, except in the title signal, which fixes its own. The sweeps
 * count in float and round each pitch to a whole number just before it is played.
 */
#include "display/sound_effects.h"

namespace vesk {
namespace {

int to_frequency(float frequency) {
  return round_half_even(frequency);
}

}  // namespace

void play_title_signal(Machine& machine) {
  machine.play_tone(3000, 30.0F);
  machine.play_tone(4000, 35.0F);
  machine.play_tone(3000, 30.0F);
}

void play_three_note_signal(Machine& machine, const SoundDurations& durations) {
  machine.play_tone(3000, durations[SoundDuration::signal_note]);
  machine.play_tone(4000, durations[SoundDuration::signal_note]);
  machine.play_tone(3000, durations[SoundDuration::signal_last_note]);
}

void play_falling_whistle(Machine& machine, const SoundDurations& durations) {
  for (float frequency = 2500.0F; frequency >= 1000.0F; frequency -= 7.0F) {
    machine.play_tone(to_frequency(frequency), durations[SoundDuration::whistle_step]);
  }
}

void play_explosion(Machine& machine, const SoundDurations& durations) {
  for (float frequency = 32500.0F; frequency >= 25000.0F; frequency -= 250.0F) {
    machine.play_tone(to_frequency(frequency), durations[SoundDuration::explosion_first_step]);
  }
  for (float frequency = 10000.0F; frequency <= 20000.0F; frequency += 250.0F) {
    machine.play_tone(to_frequency(frequency), durations[SoundDuration::explosion_second_step]);
  }
  // The lower bound ends this sweep at 500 after 20 tones: the next value, 0, fails the test, so
  // no tone of 0 Hz is played.
  for (float frequency = 10000.0F; frequency >= 37.0F; frequency -= 500.0F) {
    machine.play_tone(to_frequency(frequency), durations[SoundDuration::explosion_third_step]);
  }
}

}  // namespace vesk
