#pragma once
// The whole of a program's main: the SDL platform, a machine, the program's flow.

#include "display/machine.h"

namespace vesk {

using ProgramFlow = int (*)(Machine& machine);
int run_program(ProgramFlow flow);

}  // namespace vesk
