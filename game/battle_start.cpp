/*
 * Puts the fleet and the enemy title on the screen first, then plays the signal if sound_on is
 * set.
 */
#include "game/battle_start.h"

#include "display/sound_effects.h"
#include "game/battle_screen.h"
#include "game/ship_pictures.h"

namespace vesk {

void show_battle_start(Machine& machine, const GameState& state) {
  redraw_player_fleet(machine.screen, state);
  draw_enemy_fleet_title(machine.screen);
  if (state.sound_on) {
    play_three_note_signal(machine, state.durations);
  }
}

}  // namespace vesk
