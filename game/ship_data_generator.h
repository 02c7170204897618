#pragma once
// The numbers of VESKARON.DAT, computed from the fleet board's geometry: the square-to-screen
// table and the board's lines. The data file is this generator's output, checked in.

#include <string>

#include "game/game_state.h"

namespace vesk {

// The picture numbers that place class `ship_class` (0..4) with its first square at
// `start_square`, along a row or down a column (for P: its second or first picture form).
PictureNumbers generated_picture_numbers(int ship_class, bool along_row, int start_square);

// The whole file: 800 entries in table order, numbers separated by single blanks, each entry
// on its own line ended by CR LF.
std::string generate_ship_data();

}  // namespace vesk
