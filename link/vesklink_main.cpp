/*
 * Hands run_program the game to run and the function that opens its link port.
 */
#include "display/sdl/program_entry.h"
#include "link/transport/port_settings.h"
#include "link/vesklink.h"

namespace {

int run(vesk::Machine& machine) {
  return vesk::run_vesklink(machine);
}

}  // namespace

int main() {
  return vesk::run_program(run, vesk::open_configured_link_port);
}
