// A small program for the window checks: known pixels in graphics, a text screen on "t",
// every key text it reads echoed as hex bytes on standard output, Esc to end; "r" hands over
// to a fresh copy of itself by name, "e" ends on an error report.

#include <cstdio>
#include <string>

#include "display/error_trap.h"
#include "display/errors.h"
#include "display/sdl/program_entry.h"

namespace {

void draw_known_pixels(vesk::Machine& machine) {
  vesk::Screen& screen = machine.screen;
  screen.set_colour(14);
  screen.draw_line(10, 10, 109, 10);
  screen.set_colour(12);
  screen.plot_point(0, 0);
  screen.plot_point(319, 199);
  screen.set_colour(9);
  screen.draw_shape(200, 150, "R20 D20 L20 U20");
  screen.paint_area(210, 160);
  screen.set_colour(10);
  screen.draw_ring(160, 100, 2);
}

void show_text_screen(vesk::Machine& machine) {
  machine.set_screen_mode(0);
  vesk::Screen& screen = machine.screen;
  screen.set_colour(14, 1, 0);
  screen.clear_screen();
  screen.print_text("WINDOW PROBE", true);
  screen.set_colour(31, 1, 0);
  screen.print_text("BLINKING", true);
}

void echo_key(const std::string& key) {
  std::string line;
  for (char character : key) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(character));
    line += line.empty() ? hex : std::string(" ") + hex;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int probe(vesk::Machine& machine) {
  machine.set_screen_mode(7);
  draw_known_pixels(machine);
  std::printf("ready\n");
  std::fflush(stdout);
  while (true) {
    const std::string key = machine.read_key();
    if (key.empty()) {
      continue;
    }
    echo_key(key);
    if (key == "\x1b") {
      return 0;
    }
    if (key == "t") {
      show_text_screen(machine);
    }
    if (key == "r") {
      machine.platform().start_program("window_probe");
    }
    if (key == "e") {
      throw vesk::ProgramError(vesk::kFileNotFound, "PROBE FAILED ON PURPOSE");
    }
  }
}

int run_probe(vesk::Machine& machine) {
  return vesk::run_with_error_trap(machine, [&machine] { return probe(machine); });
}

}  // namespace

int main() {
  return vesk::run_program(run_probe);
}
