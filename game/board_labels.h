#pragma once
// The forty board labels, plotted point by point and line by line, and the legend's hit pegs.

#include "display/screen.h"
#include "game/game_state.h"

namespace vesk {

enum class Board { target, fleet };

// One label ("0".."9" or "A".."J") in the current colour; other keys draw nothing.
void draw_label(Screen& screen, Board board, char key);
// Sets colour 11 and draws the board's twenty labels, "0"–"9" then "A"–"J".
void draw_board_labels(Screen& screen, Board board);
// A red peg beside the class in the legend for a hit of the player; steps the class's offset.
// Once the class shows as many pegs as the ship has squares, further hits draw nothing.
void add_hit_peg(Screen& screen, GameState& state, char ship_letter);

}  // namespace vesk
