#pragma once
// The launcher's title screen: four light-blue frames on a light-blue ground, the game's name,
// the version line, the three-line menu and the bottom line.

#include <string_view>

#include "display/screen.h"

namespace vesk {

// The bottom frame's line, in white launcher capitals.
inline constexpr std::string_view kBottomLine = "BATTLE STATIONS";

// The four frames, then the fill from (1, 1) that leaves only their insides black.
void draw_title_frames(Screen& screen);
// Frames, the game's name, the version line, the menu and the bottom line, in that order.
void draw_title_screen(Screen& screen);

}  // namespace vesk
