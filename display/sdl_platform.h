#pragma once
// The platform for players: one SDL2 window with the sharp 4:3 picture, the keyboard, the
// speaker's tones through SDL audio, and program start by exec. No SDL type leaks out of here.

#include <memory>

#include "display/platform.h"

namespace vesk {

class SdlPlatform : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;

  void attach_screen(const Screen& screen) override;
  void open_display() override;
  bool display_open() const override;
  std::string read_key() override;
  TimeOfDay time_of_day() override;
  void idle() override;
  void queue_tone(int frequency_hz, float duration_ticks) override;
  void wait_for_tones() override;
  [[noreturn]] void start_program(std::string_view name) override;
  void show_last_words(const Screen& screen) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vesk
