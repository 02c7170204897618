#pragma once
// The text-screen set-up: the port question, the modem check, the call menu, and the wait
// for "CONNECT".

#include <optional>

#include "display/machine.h"
#include "link/link_line.h"
#include "link/link_state.h"

namespace vesk {

// Runs the set-up. Returns nothing once the connection is made (the port is open and
// `machine.platform().link_port()` is it); otherwise the program's exit status.
std::optional<int> run_link_setup(Machine& machine, LinkState& state);

}  // namespace vesk
