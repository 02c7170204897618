#include "game/vesksolo.h"

namespace vesk {

int run_vesksolo(Machine& /*machine*/, GameState& /*state*/) { return 0; }

int run_vesksolo(Machine& machine) {
  GameState state;
  return run_vesksolo(machine, state);
}

}  // namespace vesk
