#include "display/sdl/program_entry.h"

#include <cstdio>
#include <exception>

#include "display/errors.h"
#include "display/sdl/sdl_platform.h"

namespace vesk {

int run_program(ProgramFlow flow, LinkPortOpener port_opener) {
  try {
    SdlPlatform platform(std::move(port_opener));
    Machine machine(platform);
    return flow(machine);
  } catch (const ProgramExit& exit) {
    return exit.status;
  } catch (const ProgramError& error) {
    // Only a failure inside a program's own error report gets this far.
    std::fprintf(stderr, "ERROR %d: %s\n", error.number(), error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ERROR: %s\n", error.what());
    return 1;
  }
}

}  // namespace vesk
