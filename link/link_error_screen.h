#pragma once
// How the two-player program ends on a failure: the error screen for every error, and the
// lost line.

#include "display/machine.h"

namespace vesk {

// The text screen, yellow, cleared: "ERROR #" and the number, "Modem not found at specified
// location...", the port closed. Returns 1.
int end_with_link_error_screen(Machine& machine, int number);
// The text screen, yellow, cleared: "CONNECTION LOST...", "AT Z" to the modem, the port
// closed. Returns 1.
int end_with_connection_lost(Machine& machine);

}  // namespace vesk
