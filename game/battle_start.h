#pragma once
// What both game programs show once the fleet is placed: the fleet redrawn, "ENEMY FLEET"
// with its underline, and the three-note signal when the sound is on.

#include "display/machine.h"
#include "game/game_state.h"

namespace vesk {

void show_battle_start(Machine& machine, const GameState& state);

}  // namespace vesk
