/*
 * Runs the set-up and then the games inside one set of catch clauses, so that an ending thrown at
 * any depth becomes an exit status here. Only the closing of the window is thrown on to the
 * caller.
 */
#include "link/vesklink.h"

#include "display/errors.h"
#include "link/link_error_screen.h"
#include "link/link_games.h"
#include "link/link_setup.h"

namespace vesk {

LinkTrapResult run_under_link_trap(Machine& machine, const std::function<int()>& run) {
  try {
    return {run(), LinkTrapEnding::returned, 0};
  } catch (const ProgramError& error) {
    return {end_with_link_error_screen(machine, error.number()), LinkTrapEnding::error_screen,
            error.number()};
  } catch (const LineLost&) {
    // The loss is being handled here already, so the carrier is not watched while the closing
    // screen is up.
    machine.platform().watch_carrier(false);
    return {end_with_connection_lost(machine), LinkTrapEnding::connection_lost, 0};
  } catch (const ProgramExit&) {
    // The window was closed: hang up and write nothing more.
    machine.platform().close_link_port();
    throw;
  }
}

int run_vesklink(Machine& machine, LinkState& state) {
  return run_under_link_trap(machine,
                             [&] {
                               // A status means the program ends with the set-up; an empty result
                               // means go on. Only then is the port dereferenced and the line
                               // built on it.
                               if (const auto status = run_link_setup(machine, state)) {
                                 return *status;
                               }
                               LinkLine line(machine, *machine.platform().link_port());
                               return play_link_games(machine, state, line);
                             })
      .status;
}

int run_vesklink(Machine& machine) {
  LinkState state;
  return run_vesklink(machine, state);
}

}  // namespace vesk
