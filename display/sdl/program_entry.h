#pragma once
// The whole of a program's main: the SDL platform, a machine, the program's flow.

#include "display/machine.h"
#include "display/sdl/sdl_platform.h"

namespace vesk {

using ProgramFlow = int (*)(Machine& machine);
// `port_opener` builds the link ports for the one program that has them.
int run_program(ProgramFlow flow, LinkPortOpener port_opener = {});

}  // namespace vesk
