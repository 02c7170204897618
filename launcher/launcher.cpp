#include "launcher/launcher.h"

#include <string>

#include "display/error_trap.h"
#include "display/sound_effects.h"
#include "launcher/title_screen.h"

namespace vesk {
namespace {

constexpr std::string_view kEscape = "\x1b";

// Polls until "1", "2" or Esc; "1" and "2" hand over to a game program and never return.
void wait_for_choice(Machine& machine) {
  for (;;) {
    const std::string key = machine.read_key();
    if (key == "1") {
      machine.start_program("VESKSOLO");
    }
    if (key == "2") {
      machine.start_program("VESKLINK");
    }
    if (key == kEscape) {
      return;
    }
  }
}

}  // namespace

int run_launcher(Machine& machine) {
  return run_with_error_trap(machine, [&machine] {
    // The first switch to graphics is also the probe: without a display the trap answers it.
    machine.set_screen_mode(7);
    machine.screen.clear_screen();
    // Background mode first, so the title signal sounds while the menu already takes keys.
    machine.play_music("MB");
    draw_title_screen(machine.screen);
    play_title_signal(machine);
    wait_for_choice(machine);
    machine.set_screen_mode(0);
    machine.set_text_width(80);
    machine.screen.clear_screen();
    return 0;
  });
}

}  // namespace vesk
