#pragma once

#include <functional>

#include "display/machine.h"
#include "link/link_state.h"

namespace vesk {

// What ended a run under the two-player program's error trap.
enum class LinkTrapEnding {
  returned,         // the run returned its exit status
  error_screen,     // an error went to the error screen
  connection_lost,  // the line was lost: "CONNECTION LOST..."
};

struct LinkTrapResult {
  int status = 0;
  LinkTrapEnding ending = LinkTrapEnding::returned;
  // The error shown on the error screen, or 0.
  int error_number = 0;
};

// The two-player program's one error trap: every error goes to the error screen, a lost line
// to "CONNECTION LOST...". Closing the window hangs up, writes nothing more and passes the
// program's end on. Anything else (a test's own ends) passes through untouched.
LinkTrapResult run_under_link_trap(Machine& machine, const std::function<int()>& run);

// The two-player program's whole run: the set-up, then game after game over the line, all
// under its one error trap. Returns the exit status.
int run_vesklink(Machine& machine, LinkState& state);
int run_vesklink(Machine& machine);

}  // namespace vesk
