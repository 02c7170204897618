#pragma once
// The ten ship pictures, drawn from their picture numbers with lines, fills and strokes.

#include <vector>

#include "display/screen.h"
#include "game/game_state.h"

namespace vesk {

// Class index 0..4 (C, B, S, D, P).
void draw_along_row_picture(Screen& screen, int ship_class, const PictureNumbers& numbers);
void draw_down_column_picture(Screen& screen, int ship_class, const PictureNumbers& numbers);
// The form chosen by the class's orientation, from its stored picture numbers.
void draw_ship_picture(Screen& screen, const GameState& state, int ship_class);
// The classes in the order the fleet is redrawn: every square 0..99 in turn, and at each the
// classes C..P whose drawing key it is, so that ships nearer the viewer cover farther ones.
std::vector<int> fleet_drawing_order(const GameState& state);
void redraw_player_fleet(Screen& screen, const GameState& state);
// The five legend pictures with their fixed numbers.
void draw_legend_pictures(Screen& screen);

}  // namespace vesk
