/*
 * Runs the launcher under run_program, whose result becomes the exit status.
 */
#include "display/sdl/program_entry.h"
#include "launcher/launcher.h"

int main() {
  return vesk::run_program(vesk::run_launcher);
}
