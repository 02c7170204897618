/*
 * Runs the flow on a machine over the SDL platform and turns a ProgramExit thrown from it into the
 * returned status.
 */
#include "display/program_entry.h"

#include "display/errors.h"
#include "display/sdl_platform.h"

namespace vesk {

int run_program(ProgramFlow flow, LinkPortOpener port_opener) {
  SdlPlatform platform(std::move(port_opener));
  Machine machine(platform);
  try {
    return flow(machine);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace vesk
