#pragma once
// VESKARON.DAT: the ten ship picture tables, 800 text fields in all.

#include <filesystem>
#include <string>
#include <string_view>

#include "game/game_state.h"

namespace vesk {

inline constexpr std::string_view kShipDataName = "VESKARON.DAT";
inline constexpr int kShipDataFields = 800;

// The table holding class `ship_class` (0..4) in one direction; P's "along" table is its
// second picture form (row letter typed first).
int ship_table_number(int ship_class, bool along_row);

// Fields end at CR LF, a bare LF or a comma; leading blanks are skipped. Fewer than 800
// fields is error 62; fields after the 800th are ignored.
ShipPictureTables parse_ship_data(std::string_view content);
// Finds the file (current directory, beside the executable, installed data folder) and reads
// it whole: missing is error 53.
ShipPictureTables read_ship_data();
ShipPictureTables read_ship_data(const std::filesystem::path& path);

// Splits an entry at blanks and converts each part by its leading number (missing parts 0).
PictureNumbers picture_numbers(std::string_view entry, bool along_row);

}  // namespace vesk
