/*
 * Starts the solo game by handing its one-argument form to run_program.
 */
#include "display/sdl/program_entry.h"
#include "game/vesksolo.h"

namespace {

int run(vesk::Machine& machine) {
  return vesk::run_vesksolo(machine);
}

}  // namespace

int main() {
  return vesk::run_program(run);
}
