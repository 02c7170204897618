#include "game/ship_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "display/palette.h"
#include "game/battle_screen.h"
#include "game/ship_data.h"
#include "tests/support/golden_image.h"

namespace vesk {
namespace {

// The fleet board's horizontal lines: row r lies between kRowTop[r] and kRowTop[r + 1].
constexpr int kRowTop[11] = {110, 116, 122, 128, 134, 140, 147, 154, 162, 170, 180};

// Column line i from (102 + 11i, 106) to (38 + 25i, 179); line 10 is the last column's edge.
double column_line_x(int line, double y) {
  const double top = 102 + 11 * line;
  const double bottom = 38 + 25 * line;
  return top + (bottom - top) * (y - 106) / 73;
}

// The fleet board as the battle screen draws it: the blue inner panel, the light cyan lines
// and a ring at every square's point.
// A fresh battle screen, as the placement begins.
void prepare_fleet_board(Screen& screen) {
  screen.set_mode(ScreenMode::graphics);
  GameState state;
  state.skill_level = '3';
  draw_battle_screen_background(screen, state);
  complete_battle_screen(screen, state);
}

Screen cleared_graphics_screen() {
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  return screen;
}

std::vector<Point> pixels_of_colour(const Screen& screen, int colour) {
  std::vector<Point> found;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (screen.pixel(x, y) == colour) {
        found.push_back({x, y});
      }
    }
  }
  return found;
}

TEST(LegendPictures, CarrierLiesWhereItsFixedNumbersPutIt) {
  // Given a cleared screen
  Screen screen = cleared_graphics_screen();

  // When the legend pictures are drawn (the carrier's numbers are 1, 20, 66, 32)
  draw_legend_pictures(screen);

  // Then the base line runs from (1, 20) to (66, 20) and the hull bottom from (9, 24) to (58, 24)
  for (int x = 1; x <= 66; ++x) {
    EXPECT_EQ(screen.pixel(x, 20), kBlue) << x;
  }
  EXPECT_EQ(screen.pixel(0, 20), 0);
  EXPECT_EQ(screen.pixel(67, 20), 0);
  for (int x = 9; x <= 58; ++x) {
    EXPECT_EQ(screen.pixel(x, 24), kBlue) << x;
  }
  EXPECT_EQ(screen.pixel(8, 24), 0);
  EXPECT_EQ(screen.pixel(59, 24), 0);
  // and the flight deck from (7, 14) to (60, 14), under the island from x = 24 to 32
  for (int x = 7; x <= 60; ++x) {
    EXPECT_EQ(screen.pixel(x, 14), x >= 24 && x <= 32 ? kLightBlue : kBlue) << x;
  }
  EXPECT_EQ(screen.pixel(6, 14), 0);
  EXPECT_EQ(screen.pixel(61, 14), 0);
  // and the yellow line from (7, 17) to (60, 17)
  for (int x = 7; x <= 60; ++x) {
    EXPECT_EQ(screen.pixel(x, 17), kYellow) << x;
  }
  EXPECT_NE(screen.pixel(6, 17), kYellow);
  EXPECT_NE(screen.pixel(61, 17), kYellow);
  // and deck and hull are filled
  EXPECT_EQ(screen.pixel(33, 16), kCyan);
  EXPECT_EQ(screen.pixel(33, 22), kCyan);
  // and the island is left of the middle (x = 33.5), its top from (26, 11) to (30, 11)
  for (int x = 26; x <= 30; ++x) {
    EXPECT_EQ(screen.pixel(x, 11), kLightBlue) << x;
  }
  for (int y = 0; y < 36; ++y) {
    for (int x = 34; x < 76; ++x) {
      EXPECT_NE(screen.pixel(x, y), kLightBlue) << x << ", " << y;
    }
  }
}

TEST(LegendPictures, EachStandsOverItsClassName) {
  // The base line of each along-a-row picture lies at its x1..x2 on y1.
  struct Case {
    int x1;
    int y1;
  };
  const Case bows[] = {{4, 45}, {14, 95}, {18, 118}};  // B, D, P come to a point at (x1, y1)
  Screen screen = cleared_graphics_screen();
  draw_legend_pictures(screen);
  for (const Case& bow : bows) {
    EXPECT_EQ(screen.pixel(bow.x1, bow.y1), kBlue) << bow.x1;
    EXPECT_EQ(screen.pixel(bow.x1 - 1, bow.y1), 0) << bow.x1;
  }
  // The submarine's keel from (11, 75) to (51, 75).
  for (int x = 11; x <= 51; ++x) {
    EXPECT_EQ(screen.pixel(x, 75), kBlue) << x;
  }
}

// The carrier along a row with h = 12: the island's top row is y1 − h / 2 − 3 = 51.
Screen carrier_along_row_at(float x1) {
  Screen screen = cleared_graphics_screen();
  draw_along_row_picture(screen, kCarrier, {x1, 60, x1 + 60, 72, 0});
  return screen;
}

TEST(ShipPictures, CarrierIslandSwitchesSidesAtX1Of125Point7) {
  // x1 = 125: m = 155, the island's top from (m − 8, 51) to (m − 4, 51), left of the middle.
  const Screen left = carrier_along_row_at(125);
  for (int x = 147; x <= 151; ++x) {
    EXPECT_EQ(left.pixel(x, 51), kLightBlue) << x;
  }
  for (const Point& point : pixels_of_colour(left, kLightBlue)) {
    EXPECT_LT(point.x, 155);
  }
  // x1 = 126: m = 156, the island's top from (m + 3, 51) to (m + 7, 51), right of the middle.
  const Screen right = carrier_along_row_at(126);
  for (int x = 159; x <= 163; ++x) {
    EXPECT_EQ(right.pixel(x, 51), kLightBlue) << x;
  }
  for (const Point& point : pixels_of_colour(right, kLightBlue)) {
    EXPECT_GT(point.x, 156);
  }
  // x1 = 125.7 is on neither side: no island at all.
  EXPECT_TRUE(pixels_of_colour(carrier_along_row_at(125.7F), kLightBlue).empty());
}

TEST(ShipPictures, SubmarineTowerHasThreePositionsByX1) {
  // With w = 36 and y1 = 60 the periscope's tip is the one light blue pixel on y = 49.
  struct Case {
    float x1;
    int tip_x;  // m − 3, m − 7 and m + 1
  };
  const Case cases[] = {{100, 115}, {101, 112}, {126, 145}};
  for (const Case& test : cases) {
    Screen screen = cleared_graphics_screen();
    draw_along_row_picture(screen, kSubmarine, {test.x1, 60, test.x1 + 36, 0, 0});
    std::vector<int> on_tip_row;
    for (const Point& point : pixels_of_colour(screen, kLightBlue)) {
      EXPECT_GE(point.y, 49);
      if (point.y == 49) {
        on_tip_row.push_back(point.x);
      }
    }
    EXPECT_EQ(on_tip_row, std::vector<int>{test.tip_x}) << test.x1;
  }
  for (const float x1 : {100.7F, 125.7F}) {
    Screen screen = cleared_graphics_screen();
    draw_along_row_picture(screen, kSubmarine, {x1, 60, x1 + 36, 0, 0});
    EXPECT_TRUE(pixels_of_colour(screen, kLightBlue).empty()) << x1;
  }
}

TEST(ShipPictures, SubmarineAlongARowIgnoresY2) {
  for (const float x1 : {40.0F, 110.0F, 180.0F}) {
    Screen reference = cleared_graphics_screen();
    draw_along_row_picture(reference, kSubmarine, {x1, 150, x1 + 40, 0, 0});
    for (const float y2 : {-100.0F, 151.0F, 170.0F, 400.0F}) {
      Screen screen = cleared_graphics_screen();
      draw_along_row_picture(screen, kSubmarine, {x1, 150, x1 + 40, y2, 0});
      EXPECT_TRUE(screen.pixels() == reference.pixels()) << x1 << ", " << y2;
    }
  }
}

TEST(ShipPictures, StemBelowTheBowOnlyWhenTheColumnDoesNotSlant) {
  // Down a column with x1 = 140, y1 = 120, x2 = 160, y2 = 140: m = 150. The stem would be the
  // blue line (m, y2 + 4)–(m, y2 + 7); without it those pixels are the cyan band.
  for (const int ship_class : {kVeskaron, kDestroyer, kPtBoat}) {
    for (const float s : {0.0F, 2.0F, -2.0F}) {
      Screen screen = cleared_graphics_screen();
      draw_down_column_picture(screen, ship_class, {140, 120, 160, 140, s});
      const int bow_x = s == 0 ? 150 : 150 - static_cast<int>(s);
      for (int y = 145; y <= 147; ++y) {
        EXPECT_EQ(screen.pixel(150, y), s == 0 ? kBlue : kCyan) << ship_class << " " << s;
        EXPECT_EQ(screen.pixel(bow_x, y), s == 0 ? kBlue : kCyan) << ship_class << " " << s;
      }
      EXPECT_EQ(screen.pixel(150, 148), 0);
    }
  }
  // The carrier's near end is a plain band, never a stem.
  Screen screen = cleared_graphics_screen();
  draw_down_column_picture(screen, kCarrier, {140, 120, 160, 140, 0});
  for (int y = 142; y <= 145; ++y) {
    EXPECT_EQ(screen.pixel(150, y), kCyan) << y;
  }
}

TEST(ShipPictures, PictureFormFollowsTheOrientation) {
  GameState state;
  const PictureNumbers numbers{100, 140, 160, 154, 0};
  state.ships[kVeskaron].numbers = numbers;
  for (const auto orientation : {ShipOrientation::down_a_column, ShipOrientation::along_a_row}) {
    state.ships[kVeskaron].orientation = orientation;
    Screen by_flag = cleared_graphics_screen();
    draw_ship_picture(by_flag, state, kVeskaron);
    Screen direct = cleared_graphics_screen();
    if (orientation == ShipOrientation::along_a_row) {
      draw_along_row_picture(direct, kVeskaron, numbers);
    } else {
      draw_down_column_picture(direct, kVeskaron, numbers);
    }
    EXPECT_TRUE(by_flag.pixels() == direct.pixels()) << static_cast<int>(orientation);
  }
  // Along a row the bow comes to a point at (x1, y1); down a column the far end is the line
  // (x1, y1)–(x2, y1).
  state.ships[kVeskaron].orientation = ShipOrientation::along_a_row;
  Screen along = cleared_graphics_screen();
  draw_ship_picture(along, state, kVeskaron);
  EXPECT_EQ(along.pixel(100, 140), kBlue);
  EXPECT_EQ(along.pixel(100, 141), 0);
  state.ships[kVeskaron].orientation = ShipOrientation::down_a_column;
  Screen down = cleared_graphics_screen();
  draw_ship_picture(down, state, kVeskaron);
  EXPECT_EQ(down.pixel(130, 140), kBlue);
}

constexpr ShipOrientation kDown = ShipOrientation::down_a_column;
constexpr ShipOrientation kAlong = ShipOrientation::along_a_row;

TEST(FleetRedraw, OrderFollowsTheDrawingKeySquares) {
  // Given C down column 3 in rows A–E (key 43), B along row B (key 10), D along row F
  // (key 50), S along row A at column 5 (key 5) and P on the last square
  GameState state;
  state.ships[kCarrier] = {kDown, 43, {}};
  state.ships[kVeskaron] = {kAlong, 10, {}};
  state.ships[kSubmarine] = {kAlong, 5, {}};
  state.ships[kDestroyer] = {kAlong, 50, {}};
  state.ships[kPtBoat] = {kDown, 99, {}};

  // Then the carrier comes after the row-B ship and before the row-F ship
  EXPECT_EQ(fleet_drawing_order(state),
            (std::vector<int>{kSubmarine, kVeskaron, kCarrier, kDestroyer, kPtBoat}));

  // and two keys on one square go in class order
  state.ships[kPtBoat].drawing_key_square = 5;
  EXPECT_EQ(fleet_drawing_order(state),
            (std::vector<int>{kSubmarine, kPtBoat, kVeskaron, kCarrier, kDestroyer}));
}

TEST(FleetRedraw, NearerShipsCoverFartherOnes) {
  // Given a carrier down a column (key 43) whose yellow centre line is x = 110, y 122..158,
  // a PT boat along row B (key 12) and a destroyer along row F (key 50) whose superstructures
  // start on that line, at (110, 130) and (110, 140)
  GameState state;
  state.ships[kCarrier] = {kDown, 43, {100, 120, 120, 160, 0}};
  state.ships[kPtBoat] = {kAlong, 12, {100, 130, 120, 144, 0}};
  state.ships[kDestroyer] = {kAlong, 50, {95, 140, 125, 154, 0}};
  // and the other two far away at the top right
  state.ships[kVeskaron] = {kAlong, 0, {250, 20, 300, 34, 0}};
  state.ships[kSubmarine] = {kAlong, 1, {250, 50, 300, 0, 0}};
  Screen screen = cleared_graphics_screen();

  // When the fleet is redrawn
  redraw_player_fleet(screen, state);

  // Then the carrier's yellow line covers the boat drawn before it
  EXPECT_EQ(screen.pixel(110, 130), kYellow);
  // and the destroyer drawn after it covers the carrier
  EXPECT_EQ(screen.pixel(110, 140), kLightBlue);
  EXPECT_EQ(screen.pixel(110, 150), kYellow);
}

TEST(ShipPictures, AllTenFormsMatchTheirGolden) {
  // Given the data file's numbers for one ship of each class in each direction, apart
  const ShipPictureTables tables =
      read_ship_data(std::filesystem::path(VESK_SOURCE_DIR) / "data" / "VESKARON.DAT");
  struct Shown {
    int ship_class;
    bool along_row;
    int start_square;
  };
  const Shown placements[] = {
      {kCarrier, false, 0},   {kVeskaron, false, 2}, {kSubmarine, false, 4}, {kDestroyer, false, 6},
      {kPtBoat, false, 8},    {kCarrier, true, 50},  {kVeskaron, true, 56},  {kSubmarine, true, 70},
      {kDestroyer, true, 74}, {kPtBoat, true, 97}};
  Screen screen = cleared_graphics_screen();

  // When they and the legend are drawn
  draw_legend_pictures(screen);
  for (const Shown& placement : placements) {
    const int table = ship_table_number(placement.ship_class, placement.along_row);
    const PictureNumbers numbers =
        picture_numbers(tables[table][placement.start_square], placement.along_row);
    if (placement.along_row) {
      draw_along_row_picture(screen, placement.ship_class, numbers);
    } else {
      draw_down_column_picture(screen, placement.ship_class, numbers);
    }
  }

  // Then the screen is as it was when last checked by eye
  EXPECT_TRUE(testing::matches_golden("ship_pictures", graphics_image(screen)));
}

// Every picture of the data file on a fresh board: its fills stay inside its own figure.
struct Placement {
  int ship_class = 0;
  bool along_row = false;
  int start_square = 0;
  std::vector<int> squares() const {
    std::vector<int> covered;
    covered.reserve(static_cast<std::size_t>(kShipClasses[ship_class].length));
    for (int part = 0; part < kShipClasses[ship_class].length; ++part) {
      covered.push_back(start_square + part * (along_row ? 1 : 10));
    }
    return covered;
  }
};

// Within `reach` pixels of the cell of one of the squares (its lines included).
bool near_cells(const std::vector<int>& squares, int x, int y, int reach) {
  for (int square : squares) {
    const int row = square_row(square);
    const int column = square_column(square);
    for (int near_y = y - reach; near_y <= y + reach; ++near_y) {
      if (near_y < kRowTop[row] || near_y > kRowTop[row + 1]) {
        continue;
      }
      if (x >= column_line_x(column, near_y) - reach &&
          x <= column_line_x(column + 1, near_y) + reach) {
        return true;
      }
    }
  }
  return false;
}

TEST(ShipPicturesOnBoard, NoPictureOfTheDataFileLeaksOrMissesItsSquares) {
  // Given the data file and a fresh fleet board
  const ShipPictureTables tables =
      read_ship_data(std::filesystem::path(VESK_SOURCE_DIR) / "data" / "VESKARON.DAT");
  Screen board;
  prepare_fleet_board(board);
  constexpr int kReach = 4;
  int pictures = 0;
  std::vector<std::string> faults;

  for (int table = 0; table < kShipPictureTables; ++table) {
    for (int start : ship_table_start_squares(table)) {
      // When each ship is placed there alone, as the placement sets it up
      const Placement placement{table / 2, table % 2 == 1, start};
      const int length = kShipClasses[placement.ship_class].length;
      GameState state;
      PlacedShip& ship = state.ships[placement.ship_class];
      ship.orientation =
          placement.along_row ? ShipOrientation::along_a_row : ShipOrientation::down_a_column;
      ship.drawing_key_square = placement.along_row ? start : start + 10 * (length - 1);
      ship.numbers = picture_numbers(tables[table][start], placement.along_row);
      Screen screen = board;
      draw_ship_picture(screen, state, placement.ship_class);
      ++pictures;

      // Then every pixel it changed lies near its squares' cells
      std::ostringstream where;
      where << kShipClasses[placement.ship_class].letter
            << (placement.along_row ? " along from " : " down from ") << start << ": ";
      const std::vector<int> squares = placement.squares();
      int strays = 0;
      Point first_stray{};
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          if (screen.pixel(x, y) != board.pixel(x, y) && !near_cells(squares, x, y, kReach)) {
            if (strays++ == 0) {
              first_stray = {x, y};
            }
          }
        }
      }
      if (strays > 0) {
        faults.push_back(where.str() + std::to_string(strays) + " pixels astray, first at (" +
                         std::to_string(first_stray.x) + ", " + std::to_string(first_stray.y) +
                         ")");
      }
      // and it covers the point of every square
      for (int square : squares) {
        const ScreenPoint point = fleet_board_point(square_row(square), square_column(square));
        if (screen.pixel(point.x, point.y) == board.pixel(point.x, point.y)) {
          faults.push_back(where.str() + "square " + std::to_string(square) + " not covered");
        }
      }
    }
  }
  EXPECT_EQ(pictures, kShipDataFields);
  std::string report;
  for (std::size_t index = 0; index < faults.size() && index < 20; ++index) {
    report += faults[index] + "\n";
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << report;
}

}  // namespace
}  // namespace vesk
