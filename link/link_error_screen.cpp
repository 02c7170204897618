#include "link/link_error_screen.h"

#include "display/errors.h"
#include "display/palette.h"

namespace vesk {
namespace {

void clear_to_yellow_text_screen(Machine& machine) {
  machine.set_screen_mode(0);
  machine.screen.set_colour(kYellow);
  machine.screen.clear_screen();
}

// The port is closed before the last words wait, whatever the device still does.
void close_port_quietly(Machine& machine) {
  try {
    machine.platform().close_link_port();
  } catch (const ProgramError&) {  // NOLINT(bugprone-empty-catch): the program ends anyway
  }
}

}  // namespace

int end_with_link_error_screen(Machine& machine, int number) {
  close_port_quietly(machine);
  clear_to_yellow_text_screen(machine);
  machine.screen.print_text("ERROR #", false);
  machine.screen.print_number(number, true);
  machine.screen.print_text("Modem not found at specified location...", true);
  machine.show_last_words();
  return 1;
}

int end_with_connection_lost(Machine& machine) {
  clear_to_yellow_text_screen(machine);
  machine.screen.print_text("CONNECTION LOST...", true);
  if (LinkPort* port = machine.platform().link_port()) {
    try {
      port->write("AT Z\r");
    } catch (const ProgramError&) {  // NOLINT(bugprone-empty-catch): the line is gone already
    }
  }
  close_port_quietly(machine);
  machine.show_last_words();
  return 1;
}

}  // namespace vesk
