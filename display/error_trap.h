#pragma once
// The one error trap of the launcher and the solo game.

#include <exception>

#include "display/errors.h"
#include "display/machine.h"

namespace vesk {

// Error 5: the text screen, yellow, cleared, "EGA or VGA graphics required...". Returns 1.
int end_with_graphics_required(Machine& machine);
// Any other error: "ERROR n: WHAT FAILED" on a cleared text screen. Returns 1.
int end_with_error_report(Machine& machine, int number, const std::string& what_failed);

// Runs a program's whole flow under the trap; returns the program's exit status.
template <typename Flow>
int run_with_error_trap(Machine& machine, Flow&& flow) {
  try {
    return flow();
  } catch (const ProgramError& error) {
    if (error.number() == kIllegalFunction) {
      return end_with_graphics_required(machine);
    }
    return end_with_error_report(machine, error.number(), error.what());
  } catch (const std::exception& error) {
    return end_with_error_report(machine, 0, error.what());
  }
}

}  // namespace vesk
