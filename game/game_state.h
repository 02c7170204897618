#pragma once
// The one game state of a game program: both grids, the fleets, the counters of both sides,
// the settings and flags, the two square-to-screen tables and the ship picture tables.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/sound_effects.h"

namespace vesk {

// Cell codes. Ship squares hold their class letter.
using CellCode = std::uint8_t;
inline constexpr CellCode kOpenWater = 0;
inline constexpr CellCode kHitShip = 'H';  // a hit square of the player's ship
inline constexpr CellCode kFiredAt = 254;  // the small filled square: fired at
inline constexpr CellCode kMissed = 'M';   // the two-player game's miss

struct ShipClass {
  char letter;
  std::string_view name;
  int length;
};

// In placement order; a class's position here is its index everywhere (C = 0 … P = 4).
inline constexpr std::array<ShipClass, 5> kShipClasses = {{
    {'C', "CARRIER", 5},
    {'B', "VESKARON", 4},
    {'S', "SUBMARINE", 3},
    {'D', "DESTROYER", 2},
    {'P', "PT BOAT", 1},
}};
inline constexpr int kFleetSquares = 15;

// Class indices into kShipClasses.
inline constexpr int kCarrier = 0;
inline constexpr int kVeskaron = 1;
inline constexpr int kSubmarine = 2;
inline constexpr int kDestroyer = 3;
inline constexpr int kPtBoat = 4;

// The index of a ship letter in kShipClasses, or -1.
int ship_class_index(char letter);

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// x1, y1, x2, y2 and (down a column) s, as the ship pictures take them.
struct PictureNumbers {
  float x1 = 0;
  float y1 = 0;
  float x2 = 0;
  float y2 = 0;
  float s = 0;
};

// How a ship lies; down a column is also the state before placement.
enum class ShipOrientation { down_a_column, along_a_row };

// What the placement keeps of each of the player's ships for drawing it.
struct PlacedShip {
  ShipOrientation orientation = ShipOrientation::down_a_column;
  int drawing_key_square = 0;
  PictureNumbers numbers;
};

// The ten tables of VESKARON.DAT, each indexed by start square; unused squares stay empty.
inline constexpr int kShipPictureTables = 10;
using ShipPictureTables = std::array<std::array<std::string, 100>, kShipPictureTables>;

enum class Side { computer, player };

// What the computer's shots follow: random squares, or the ship of one class that it has hit
// and not yet sunk, in class order.
enum class TargetMode {
  hunting,
  chasing_carrier,
  chasing_veskaron,
  chasing_submarine,
  chasing_destroyer,
  chasing_pt_boat,
};
inline TargetMode chasing(int ship_class) {
  return static_cast<TargetMode>(ship_class + 1);
}
// The class chased, or -1 while hunting.
inline int chased_class(TargetMode mode) {
  return static_cast<int>(mode) - 1;
}

struct GameState {
  // Indices 100..109 are never written: looking one row below row J reads open water.
  std::array<CellCode, 110> player_grid{};
  std::array<CellCode, 100> computer_grid{};

  // The computer's shots at the player's grid.
  std::array<int, 5> ship_hit_counters{};  // per class since the computer last sank it
  int computer_hits_total = 0;
  int computer_miss_count = 0;                   // carries over from game to game
  TargetMode target_mode = TargetMode::hunting;  // carries over
  int computer_shot_index = 0;

  // The player's shots at the computer's grid.
  std::array<int, 4> peg_offsets{};  // C, B, S, D: x offset of the next legend peg
  int player_hits_total = 0;
  int player_shot_index = 0;

  char skill_level = '0';
  int miss_allowance = 5;
  bool sound_on = true;
  Side opening_side = Side::computer;
  bool end_line_written = false;
  std::string quit_key;
  int ship_being_placed = 0;
  SoundDurations durations;

  std::array<ScreenPoint, 100> target_points{};
  std::array<ScreenPoint, 100> fleet_points{};
  std::array<PlacedShip, 5> ships{};
  ShipPictureTables picture_tables{};
};

// digit value + (letter code × 10 − 650): "A","0" → 0; "J","9" → 99.
int square_index(char letter, char digit);
inline int square_row(int index) {
  return index / 10;
}
inline int square_column(int index) {
  return index % 10;
}

// The board points of square (row, column), computed as the battle screen stores them.
ScreenPoint target_board_point(int row, int column);
ScreenPoint fleet_board_point(int row, int column);

// Sets back what every new game starts from; the miss count, target mode and opening side
// stay. The grids are emptied by the end of the previous game, not here.
void reset_for_new_game(GameState& state);
void empty_grids(GameState& state);

}  // namespace vesk
