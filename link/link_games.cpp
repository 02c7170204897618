#include "link/link_games.h"

namespace vesk {

int play_link_games(Machine& machine, LinkState& /*state*/, LinkLine& line) {
  // Until the games are played over the line, the connection ends here.
  machine.screen.clear_screen();
  line.write("AT Z", true);
  machine.platform().close_link_port();
  return 0;
}

}  // namespace vesk
