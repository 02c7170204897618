#pragma once
// The platform for players: one SDL2 window with the sharp 4:3 picture, the keyboard, the
// speaker's tones through SDL audio, and program start by exec. No SDL type leaks out of here.

#include <functional>
#include <memory>

#include "display/platform.h"

namespace vesk {

// Builds link port `number` from the settings; throws ProgramError 68 when there is none.
using LinkPortOpener = std::function<std::unique_ptr<LinkPort>(int number, PortClock clock)>;

class SdlPlatform : public Platform {
 public:
  // Without an opener the program has no link ports (error 68).
  explicit SdlPlatform(LinkPortOpener port_opener = {});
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
  void show_status(std::string_view message) override;
  double elapsed_ms() override;

 protected:
  std::unique_ptr<LinkPort> make_link_port(int number) override;

 private:
  // Keeps the window alive and services the link port.
  void pump();

  struct State;
  std::unique_ptr<State> state_;
  LinkPortOpener port_opener_;
};

}  // namespace vesk
