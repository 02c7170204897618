#pragma once
// The launcher's title screen: four light-blue frames on a light-blue ground, the game's name,
// the version line, the three-line menu and the bottom line.

#include "display/screen.h"

namespace vesk {

// The four frames, then the fill from (1, 1) that leaves only their insides black.
void draw_title_frames(Screen& screen);
// Frames, the game's name, the version line, the menu and the bottom line, in that order.
void draw_title_screen(Screen& screen);

}  // namespace vesk
