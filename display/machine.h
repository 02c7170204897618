#pragma once
// What a program works with: its screen, its random generator, and the platform beneath them.
// The operations here are the ones that need more than the in-memory screen.

#include <cstdlib>
#include <string>
#include <string_view>

#include "display/platform.h"
#include "display/random_generator.h"
#include "display/screen.h"

namespace vesk {

class Machine {
 public:
  explicit Machine(Platform& platform);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // 0 = text, 7 = graphics; the first switch opens the display and fails with error 5
  // when no graphics display can be had.
  void set_screen_mode(int mode);
  void set_text_width(int columns);

  // "MB" puts the speaker into background mode; other music commands are not offered.
  void play_music(std::string_view music);
  // Frequency 37..32767 Hz and a duration of 0 or more ticks, else error 5.
  void play_tone(int frequency_hz, float duration_ticks);

  std::string read_key() { return platform_.read_key(); }
  std::string clock_text();
  void random_seed(double number) { random_.seed(number); }
  float random_value() { return random_.next_value(); }
  [[noreturn]] void start_program(std::string_view name) {
    platform_.start_program(name);
    std::abort();  // the call through the platform is not known to the compiler as final
  }
  void idle() { platform_.idle(); }
  void show_last_words() { platform_.show_last_words(screen); }

  Platform& platform() { return platform_; }

  Screen screen;

 private:
  Platform& platform_;
  RandomGenerator random_;
  bool music_background_ = false;
};

}  // namespace vesk
