#pragma once
// The battle screen: the folding game case with both boards, the legend names, the key panel
// and the level digit; the square-to-screen tables; and the marks that shots leave.

#include "display/screen.h"
#include "game/game_state.h"

namespace vesk {

// The peg of the fleet board and the legend: a 5 × 8 block from 6 above to 1 below the pen.
inline constexpr std::string_view kPegStrokes = "D1 U7 L1 D7 U1 L1 U5 R3 U1 D7 U1 R1 U5";

// The key panel: the solo game's holds "QUIT", "SOUND ON", "LEVEL" and the level digit; the
// two-player game's is 30 pixels high instead of 45 and holds only "QUIT" and "SOUND ON".
enum class KeyPanel { with_level, without_level };

// Steps 1–8: clears the screen, draws the case, both boards' lines, the ship names, the key
// panel (with "SOUND ON") and, with the level, the digit `state.skill_level` in colour 12.
void draw_battle_screen_background(Screen& screen, const GameState& state,
                                   KeyPanel panel = KeyPanel::with_level);
// Steps 9–12: fills both square-to-screen tables with a ring at every point, draws the labels
// of both boards and the five legend pictures.
void complete_battle_screen(Screen& screen, GameState& state);

// A filled disc at the square's target-board point: red for a hit, white for a miss.
void mark_target_shot(Screen& screen, const GameState& state, int square, bool hit);
// A peg on the fleet board: red and raised 3 pixels for a hit, white for a miss; after a
// white peg the nearer neighbour's red peg (square + 10) is drawn again if it holds a hit.
void mark_fleet_shot(Screen& screen, const GameState& state, int square, bool hit);

// "ENEMY FLEET" at the top left in red, underlined.
void draw_enemy_fleet_title(Screen& screen);

}  // namespace vesk
