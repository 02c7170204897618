/*
 * Ends a program on the text screen: both functions switch to mode 0, print a message, show it
 * through show_last_words and return exit status 1.
 */
#include "display/error_trap.h"

#include <string>

namespace vesk {

int end_with_graphics_required(Machine& machine) {
  machine.set_screen_mode(0);
  machine.screen.set_colour(14);
  machine.screen.clear_screen();
  machine.screen.print_text("EGA or VGA graphics required...", true);
  machine.show_last_words();
  return 1;
}

int end_with_error_report(Machine& machine, int number, const std::string& what_failed) {
  machine.set_screen_mode(0);
  machine.set_text_width(80);
  machine.screen.set_colour(7, 0, 0);
  machine.screen.clear_screen();
  // Number 53 gives "ERROR 53: " before the text; zero, used for other exceptions, gives "ERROR:
  // ".
  std::string report = number > 0 ? "ERROR " + std::to_string(number) + ": " : "ERROR: ";
  report += what_failed;
  machine.screen.print_text(report, true);
  machine.show_last_words();
  return 1;
}

}  // namespace vesk
