#pragma once
// VESKARON.DAT: the ten ship picture tables, 800 text fields in all.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"

namespace vesk {

inline constexpr std::string_view kShipDataName = "VESKARON.DAT";
inline constexpr int kShipDataFields = 800;

// The table holding class `ship_class` (0..4) in one direction; P's "along" table is its
// second picture form (row letter typed first).
int ship_table_number(int ship_class, bool along_row);
// The start squares of table 0..9 in file order: down a column every square from which the
// ship fits (0..59 for C); along a row the fitting columns of each row in turn (0..5, 10..15…).
std::vector<int> ship_table_start_squares(int table);

// Fields end at CR LF, a bare LF (or CR) or a comma; leading blanks are skipped. Fewer than 800
// fields is error 62; fields after the 800th are ignored.
ShipPictureTables parse_ship_data(std::string_view content);
// Finds the file (current directory, beside the executable, installed data folder) and reads
// its first 800 fields: missing is error 53.
ShipPictureTables read_ship_data();
ShipPictureTables read_ship_data(const std::filesystem::path& path);

// Splits an entry at each blank and converts each part by its leading number (sign, digits,
// fraction; anything else and missing parts are 0): x1 y1 x2 y2 along a row and for P's second
// form, x1 y1 x2 y2 s down a column and for P's first form (column digit typed first). A
// number beyond the screen's 16-bit coordinates is held at ±32767.
PictureNumbers picture_numbers(std::string_view entry, bool along_row);

}  // namespace vesk
