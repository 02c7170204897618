#pragma once
// The texts of the game: the skill-level box, the sound word, the turn sign, the lines on
// the message strip, the reveal of the computer's fleet.

#include "display/screen.h"
#include "game/game_state.h"

namespace vesk {

// The white box with the digits, "HARD", the arrow, "EASY" and "SKILL LEVEL".
void draw_skill_level_box(Screen& screen);

// The key panel's sound word after "S": "SOUND OFF" when `sound_on` is now false, else "SOUND ON".
void show_sound_switch(Screen& screen, bool sound_on);

enum class Turn { computer, player };
void show_turn_sign(Screen& screen, Turn turn);

// "ENEMY FLEET MOVING INTO POSITION" in the given colour (4 to show, 1 to erase).
void write_moving_into_position(Screen& screen, int colour);
void write_win_line(Screen& screen);
void write_defeat_line(Screen& screen);
void write_play_again_question(Screen& screen);
// The question as the play-again step shows it: written only when no game-end line
// (`state.end_line_written`) already ends with it.
void show_play_again_question(Screen& screen, const GameState& state);

// Every computer square still holding a ship letter gets its yellow class letter.
void reveal_computer_fleet(Screen& screen, const GameState& state);
// One square of the reveal: when the computer's grid holds a ship letter at `square`, that
// class letter in yellow, its pen 3 pixels above the square's target-board point.
void reveal_ship_square(Screen& screen, const GameState& state, int square);

}  // namespace vesk
