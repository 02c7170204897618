#include "link/link_setup.h"

namespace vesk {

std::optional<int> run_link_setup(Machine& machine, LinkState& /*state*/) {
  machine.set_screen_mode(7);
  machine.set_screen_mode(0);
  return 0;
}

}  // namespace vesk
