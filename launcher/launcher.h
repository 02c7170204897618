#pragma once

#include "display/machine.h"

namespace vesk {

// The launcher's whole run: probe, title screen, title signal, menu. Returns the exit status.
int run_launcher(Machine& machine);

}  // namespace vesk
