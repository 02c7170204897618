/*
 * Checks a program's requests and passes them on to the platform. Unknown screen modes, music
 * commands and tones out of range are refused with a ProgramError before the platform is asked.
 */
#include "display/machine.h"

#include <cstdlib>

#include "display/clock_text.h"
#include "display/errors.h"

namespace vesk {

Machine::Machine(Platform& platform) : platform_(platform) {
  platform_.attach_screen(screen);
}

void Machine::set_screen_mode(int mode) {
  if (mode != 0 && mode != 7) {
    throw ProgramError(kIllegalFunction, "SCREEN MODE " + std::to_string(mode));
  }
  // Graphics mode lets the platform's error through, and the screen then keeps its old mode.
  if (mode == 7) {
    platform_.open_display();
  } else {
    // Without a display the text screen still works: its last words go to the terminal.
    try {
      platform_.open_display();
    } catch (const ProgramError&) {
    }
  }
  screen.set_mode(mode == 7 ? ScreenMode::graphics : ScreenMode::text);
}

void Machine::set_text_width(int columns) {
  screen.set_text_width(columns);
}

void Machine::play_music(std::string_view music) {
  if (music != "MB") {
    throw ProgramError(kIllegalFunction, "MUSIC " + std::string(music));
  }
  // From here on play_tone no longer waits for its tones to end; nothing here switches back.
  music_background_ = true;
}

void Machine::play_tone(int frequency_hz, float duration_ticks) {
  // The duration test is a negated comparison so that NaN is refused as well.
  if (frequency_hz < 37 || frequency_hz > 32767 || !(duration_ticks >= 0.0F)) {
    throw ProgramError(kIllegalFunction, "TONE " + std::to_string(frequency_hz) + " HZ");
  }
  platform_.queue_tone(frequency_hz, duration_ticks);
  if (!music_background_) {
    platform_.wait_for_tones();
  }
}

void Machine::start_program(std::string_view name) {
  platform_.start_program(name);
  std::abort();  // a platform's start_program never returns
}

std::string Machine::clock_text() {
  return vesk::clock_text(platform_.time_of_day());
}

}  // namespace vesk
