#include "game/battle_screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "display/errors.h"
#include "display/palette.h"
#include "tests/support/screen_probe.h"

namespace vesk {
namespace {

using testing::colour_box;
using testing::count_colour;
using testing::PixelBox;

// A square's name as the player types it: its row letter, then its column digit.
std::string square_name(int square) {
  return {static_cast<char>('A' + square / 10), static_cast<char>('0' + square % 10)};
}

struct ColouredPixel {
  int x;
  int y;
  int colour;
};

class BattleScreenBackground : public ::testing::Test {
 protected:
  void SetUp() override { draw_battle_screen_background(screen, state); }
  Screen screen = testing::graphics_screen();
  GameState state;
};

class CompletedBattleScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    draw_battle_screen_background(screen, state);
    complete_battle_screen(screen, state);
  }
  Screen screen = testing::graphics_screen();
  GameState state;
};

TEST_F(BattleScreenBackground, CaseRimsFrontEdgeAndHingeAreSolidBlue) {
  // Given the background drawn
  // Then every paint seed and the middle of the message strip are blue
  for (const ColouredPixel& probe : {ColouredPixel{10, 185, kBlue},
                                     {90, 50, kBlue},
                                     {220, 50, kBlue},
                                     {80, 110, kBlue},
                                     {220, 110, kBlue},
                                     {250, 135, kBlue},
                                     {160, 190, kBlue},
                                     {316, 188, kBlue}}) {
    EXPECT_EQ(screen.pixel(probe.x, probe.y), probe.colour) << probe.x << ", " << probe.y;
  }
}

TEST_F(BattleScreenBackground, InnerPanelsStayBlackBetweenTheirLines) {
  // Given the background drawn
  // Then points of both inner panels off every board line are still black
  for (const ColouredPixel& probe : {ColouredPixel{150, 50, kBlack},
                                     {95, 10, kBlack},
                                     {207, 101, kBlack},
                                     {150, 108, kBlack},
                                     {150, 143, kBlack},
                                     {25, 178, kBlack},
                                     {280, 178, kBlack},
                                     {272, 175, kBlack}}) {
    EXPECT_EQ(screen.pixel(probe.x, probe.y), probe.colour) << probe.x << ", " << probe.y;
  }
}

TEST_F(BattleScreenBackground, BoardLinesAreLightCyanAtTheirEnds) {
  // Given the background drawn
  // Then the ends of the first and last lines of both boards are light cyan
  for (const ColouredPixel& probe : {ColouredPixel{102, 6, kLightCyan},
                                     {102, 104, kLightCyan},
                                     {201, 6, kLightCyan},
                                     {93, 15, kLightCyan},
                                     {211, 96, kLightCyan},
                                     {102, 106, kLightCyan},
                                     {38, 179, kLightCyan},
                                     {201, 106, kLightCyan},
                                     {263, 179, kLightCyan},
                                     {88, 110, kLightCyan},
                                     {216, 110, kLightCyan},
                                     {28, 170, kLightCyan},
                                     {276, 170, kLightCyan}}) {
    EXPECT_EQ(screen.pixel(probe.x, probe.y), probe.colour) << probe.x << ", " << probe.y;
  }
  // And the last column has no line of its own on its right
  EXPECT_EQ(screen.pixel(212 - 1, 50), kBlack);
}

TEST_F(BattleScreenBackground, KeyPanelIsWhiteToTheScreenEdgeAndDoesNotLeak) {
  // Given the background drawn
  // Then the right-hand column is white down the whole panel
  for (int y = 21; y <= 64; ++y) {
    EXPECT_EQ(screen.pixel(319, y), kWhite) << "y " << y;
  }
  // And the panel's white stops at its outline
  EXPECT_EQ(screen.pixel(255, 20), kWhite);
  EXPECT_EQ(screen.pixel(255, 65), kWhite);
  EXPECT_EQ(screen.pixel(319, 65), kWhite);
  EXPECT_EQ(screen.pixel(300, 30), kWhite);
  EXPECT_NE(screen.pixel(319, 19), kWhite);
  EXPECT_NE(screen.pixel(319, 66), kWhite);
  EXPECT_NE(screen.pixel(254, 40), kWhite);
  EXPECT_EQ(colour_box(screen, kWhite), (PixelBox{255, 20, 319, 65}));
}

TEST_F(BattleScreenBackground, KeyPanelInitialsAreRedAndTheRestBlue) {
  // Given the background drawn
  // Then each glyph's pen point carries its colour
  for (const ColouredPixel& pen : {ColouredPixel{258, 26, kRed},
                                   {265, 25, kBlue},
                                   {272, 25, kBlue},
                                   {275, 25, kBlue},
                                   {262, 40, kRed},
                                   {266, 39, kBlue},
                                   {272, 39, kBlue},
                                   {279, 39, kBlue},
                                   {288, 39, kBlue},
                                   {299, 39, kBlue},
                                   {305, 39, kBlue},
                                   {259, 53, kBlue},
                                   {266, 53, kBlue},
                                   {273, 53, kBlue},
                                   {280, 53, kBlue},
                                   {287, 53, kBlue}}) {
    EXPECT_EQ(screen.pixel(pen.x, pen.y), pen.colour) << pen.x << ", " << pen.y;
  }
  // And the red initials are the Q and the S alone
  EXPECT_EQ(colour_box(screen, kRed, {255, 20, 319, 65}), (PixelBox{258, 25, 263, 45}));
}

struct LevelDigitCase {
  char digit;
  PixelBox box;
};

void PrintTo(const LevelDigitCase& level, std::ostream* out) {
  *out << "level " << level.digit << ", digit at " << level.box;
}

class LevelDigit : public ::testing::TestWithParam<LevelDigitCase> {};

TEST_P(LevelDigit, StandsAtItsPenPointInTheKeyPanel) {
  // Given a game at this skill level
  Screen screen = testing::graphics_screen();
  GameState state;
  state.skill_level = GetParam().digit;
  // When the background is drawn
  draw_battle_screen_background(screen, state);
  // Then the light-red digit covers its box beside LEVEL
  EXPECT_EQ(colour_box(screen, kLightRed), GetParam().box);
}

INSTANTIATE_TEST_SUITE_P(BattleScreen, LevelDigit,
                         ::testing::Values(LevelDigitCase{'0', {299, 53, 303, 59}},
                                           LevelDigitCase{'1', {299, 53, 300, 59}},
                                           LevelDigitCase{'2', {300, 53, 304, 59}},
                                           LevelDigitCase{'3', {300, 53, 304, 59}},
                                           LevelDigitCase{'4', {299, 53, 304, 59}},
                                           LevelDigitCase{'5', {300, 53, 304, 59}},
                                           LevelDigitCase{'6', {300, 53, 304, 59}},
                                           LevelDigitCase{'7', {298, 53, 304, 59}},
                                           LevelDigitCase{'8', {300, 53, 304, 59}},
                                           LevelDigitCase{'9', {300, 53, 304, 59}}),
                         [](const ::testing::TestParamInfo<LevelDigitCase>& param_info) {
                           return std::string("Digit") + param_info.param.digit;
                         });

TEST(BattleScreen, LevelThatIsNotADigitIsAnError) {
  Screen screen = testing::graphics_screen();
  GameState state;
  state.skill_level = 'X';
  EXPECT_THROW(draw_battle_screen_background(screen, state), ProgramError);
}

struct ShipNameCase {
  const char* name;
  PixelBox band;  // the legend rows searched, between the pictures
  ColouredPixel pen;
  PixelBox box;
};

void PrintTo(const ShipNameCase& name, std::ostream* out) {
  *out << name.name;
}

class ShipName : public BattleScreenBackground,
                 public ::testing::WithParamInterface<ShipNameCase> {};

TEST_P(ShipName, IsOneYellowWordOfFiveRowsInTheLegend) {
  // Given the background drawn
  const ShipNameCase& name = GetParam();
  // Then the name starts at its pen and fills its five rows, inside the legend column
  EXPECT_EQ(screen.pixel(name.pen.x, name.pen.y), kYellow);
  EXPECT_EQ(colour_box(screen, kYellow, name.band), name.box);
  EXPECT_LT(name.box.right, 75);
  EXPECT_EQ(name.box.bottom - name.box.top + 1, 5);
}

INSTANTIATE_TEST_SUITE_P(
    BattleScreen, ShipName,
    ::testing::Values(
        ShipNameCase{"CARRIER", {0, 22, 75, 34}, {17, 26, kYellow}, {13, 26, 53, 30}},
        // The B picture (4, 45, 59, 59) ends at y 50, above the name.
        ShipNameCase{"VESKARON", {0, 47, 75, 62}, {9, 52, kYellow}, {9, 52, 55, 56}},
        ShipNameCase{"SUBMARINE", {0, 73, 75, 85}, {6, 81, kYellow}, {6, 77, 55, 81}},
        ShipNameCase{"DESTROYER", {0, 98, 75, 110}, {6, 102, kYellow}, {6, 102, 55, 106}},
        ShipNameCase{"PT BOAT", {0, 121, 75, 133}, {10, 129, kYellow}, {10, 125, 46, 129}}),
    [](const ::testing::TestParamInfo<ShipNameCase>& param_info) {
      std::string name = param_info.param.name;
      std::erase(name, ' ');
      return name;
    });

TEST_F(BattleScreenBackground, NamesAreTheOnlyYellowOnTheScreen) {
  EXPECT_EQ(colour_box(screen, kYellow), (PixelBox{6, 26, 55, 129}));
}

struct BoardPointCase {
  int square;
  ScreenPoint target;
  ScreenPoint fleet;
};

void PrintTo(const BoardPointCase& square, std::ostream* out) {
  *out << "square " << square_name(square.square) << " (" << square.square << "), target ("
       << square.target.x << ", " << square.target.y << "), fleet (" << square.fleet.x << ", "
       << square.fleet.y << ")";
}

class BoardPoint : public CompletedBattleScreen,
                   public ::testing::WithParamInterface<BoardPointCase> {};

TEST_P(BoardPoint, IsStoredAndRingedOnBothBoards) {
  // Given the battle screen completed
  const BoardPointCase& square = GetParam();
  // Then both tables hold the square's points
  EXPECT_EQ(state.target_points[square.square], square.target);
  EXPECT_EQ(state.fleet_points[square.square], square.fleet);
  // And each point has a light-cyan ring around it, its centre left black
  for (const ScreenPoint& point : {square.target, square.fleet}) {
    EXPECT_EQ(screen.pixel(point.x - 1, point.y), kLightCyan);
    EXPECT_EQ(screen.pixel(point.x + 1, point.y), kLightCyan);
    EXPECT_EQ(screen.pixel(point.x, point.y), kBlack);
  }
}

INSTANTIATE_TEST_SUITE_P(BattleScreen, BoardPoint,
                         ::testing::Values(BoardPointCase{0, {108, 20}, {102, 113}},
                                           BoardPointCase{9, {207, 20}, {212, 113}},
                                           BoardPointCase{27, {185, 38}, {195, 125}},
                                           BoardPointCase{90, {108, 101}, {53, 175}},
                                           BoardPointCase{99, {207, 101}, {272, 175}}),
                         [](const ::testing::TestParamInfo<BoardPointCase>& param_info) {
                           return square_name(param_info.param.square);
                         });

TEST_F(CompletedBattleScreen, FleetColumnFourLeansOnlyInRowJ) {
  constexpr int kRowY[10] = {113, 119, 125, 131, 137, 143, 150, 158, 166, 175};
  for (int row = 0; row < 10; ++row) {
    const ScreenPoint point = state.fleet_points[10 * row + 4];
    EXPECT_EQ(point, (ScreenPoint{row == 9 ? 150 : 151, kRowY[row]})) << "row " << row;
  }
}

TEST_F(CompletedBattleScreen, LabelsOfBothBoardsAreDrawn) {
  // The first pixel of the target board's "0" and the last of the fleet board's "J"
  EXPECT_EQ(screen.pixel(107, 7), kLightCyan);
  EXPECT_EQ(screen.pixel(23, 177), kLightCyan);
}

class ShotMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int square = 0; square < 100; ++square) {
      state.target_points[square] = target_board_point(square / 10, square % 10);
      state.fleet_points[square] = fleet_board_point(square / 10, square % 10);
    }
  }
  Screen screen = testing::graphics_screen();
  GameState state;
};

TEST_F(ShotMarks, TargetDiscIsRedForAHitAndWhiteForAMiss) {
  for (const bool hit : {true, false}) {
    // Given a square of the target board with its cyan ring (E5 at (163, 56))
    screen = testing::graphics_screen();
    screen.set_colour(kLightCyan);
    screen.draw_ring(163, 56, 1.0F);
    // When the shot is marked
    mark_target_shot(screen, state, 45, hit);
    // Then a filled disc of the shot's colour covers the point and its ring, and no more
    const int colour = hit ? kRed : kWhite;
    EXPECT_EQ(colour_box(screen, colour), (PixelBox{161, 54, 165, 58}));
    EXPECT_EQ(count_colour(screen, kLightCyan), 0);
    for (int x = 162; x <= 164; ++x) {
      EXPECT_EQ(screen.pixel(x, 56), colour);
    }
    EXPECT_EQ(screen.pixel(163, 55), colour);
    EXPECT_EQ(screen.pixel(163, 57), colour);
  }
}

TEST_F(ShotMarks, FleetPegIsRaisedForAHit) {
  // Given square E4, whose fleet-board point is (151, 137)
  for (const bool hit : {true, false}) {
    screen = testing::graphics_screen();
    // When the computer's shot there is marked
    mark_fleet_shot(screen, state, 44, hit);
    // Then a 5 x 8 peg stands on the point, 3 pixels higher for a hit
    const int pen_y = hit ? 134 : 137;
    EXPECT_EQ(colour_box(screen, hit ? kRed : kWhite), (PixelBox{149, pen_y - 6, 153, pen_y + 1}));
    EXPECT_EQ(screen.pixel(151, pen_y), hit ? kRed : kWhite);
  }
}

TEST_F(ShotMarks, WhitePegAboveAHitLeavesTheHitOnTop) {
  // Given a red peg on C4 (point (151, 125))
  state.player_grid[24] = kHitShip;
  mark_fleet_shot(screen, state, 24, true);
  // When the computer misses B4 just behind it (point (151, 119))
  mark_fleet_shot(screen, state, 14, false);
  // Then every pixel of the red peg (pen (151, 122)) is red again
  for (int y = 116; y <= 123; ++y) {
    for (int x = 150; x <= 152; ++x) {
      EXPECT_EQ(screen.pixel(x, y), kRed) << x << ", " << y;
    }
  }
  for (int y = 117; y <= 122; ++y) {
    EXPECT_EQ(screen.pixel(149, y), kRed) << y;
    EXPECT_EQ(screen.pixel(153, y), kRed) << y;
  }
  // And the white peg shows above it
  EXPECT_EQ(screen.pixel(151, 114), kWhite);
}

struct NeighbourCase {
  int hit_square;
  bool redrawn;
};

void PrintTo(const NeighbourCase& neighbour, std::ostream* out) {
  *out << "hit on " << square_name(neighbour.hit_square) << " beside the miss on E4, "
       << (neighbour.redrawn ? "redrawn" : "left alone");
}

// Where the miss on E4 (square 44) lies seen from the hit; the fleet board's rows run down.
std::string neighbour_name(const ::testing::TestParamInfo<NeighbourCase>& param_info) {
  switch (param_info.param.hit_square - 44) {
    case 10:
      return "MissAboveTheHit";
    case -10:
      return "MissBelowTheHit";
    case 1:
      return "MissLeftOfTheHit";
    case -1:
      return "MissRightOfTheHit";
    default:
      return "HitOn" + square_name(param_info.param.hit_square);
  }
}

class MissBesideAHit : public ShotMarks, public ::testing::WithParamInterface<NeighbourCase> {};

TEST_P(MissBesideAHit, RedrawsOnlyTheNearerNeighbour) {
  // Given a hit recorded on the player's grid (its peg not drawn, so only a redraw shows)
  state.player_grid[GetParam().hit_square] = kHitShip;
  // When the computer misses E4
  mark_fleet_shot(screen, state, 44, false);
  // Then the red peg appears only when the hit lies one row nearer (F4)
  if (GetParam().redrawn) {
    const ScreenPoint nearer = state.fleet_points[GetParam().hit_square];
    EXPECT_EQ(colour_box(screen, kRed),
              (PixelBox{nearer.x - 2, nearer.y - 9, nearer.x + 2, nearer.y - 2}));
  } else {
    EXPECT_EQ(count_colour(screen, kRed), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(ShotMarks, MissBesideAHit,
                         ::testing::Values(NeighbourCase{54, true}, NeighbourCase{34, false},
                                           NeighbourCase{45, false}, NeighbourCase{43, false}),
                         neighbour_name);

TEST_F(ShotMarks, MissInRowJFindsOpenWaterBelowTheBoard) {
  // Given hits everywhere on row J
  for (int square = 90; square < 100; ++square) {
    state.player_grid[square] = kHitShip;
  }
  // When the computer misses J9
  state.player_grid[99] = kOpenWater;
  mark_fleet_shot(screen, state, 99, false);
  // Then only the white peg is drawn
  EXPECT_EQ(count_colour(screen, kRed), 0);
  EXPECT_EQ(colour_box(screen, kWhite), (PixelBox{270, 169, 274, 176}));
}

TEST_F(ShotMarks, SquareOffTheBoardIsAnError) {
  for (const int square : {-1, 100}) {
    try {
      mark_target_shot(screen, state, square, true);
      ADD_FAILURE() << square;
    } catch (const ProgramError& error) {
      EXPECT_EQ(error.number(), kSubscriptOutOfRange);
    }
    EXPECT_THROW(mark_fleet_shot(screen, state, square, false), ProgramError);
  }
}

TEST(EnemyFleetTitle, IsRedAndUnderlinedAtTheTopLeft) {
  // Given a screen drawn in another colour
  Screen screen = testing::graphics_screen();
  screen.set_colour(kWhite);
  // When the title is drawn
  draw_enemy_fleet_title(screen);
  // Then it is red, from the E at x 0 to the T's bar at x 70, underlined on y 8 to x 69
  EXPECT_EQ(count_colour(screen, kWhite), 0);
  EXPECT_EQ(colour_box(screen, kRed), (PixelBox{0, 0, 70, 8}));
  for (int x = 0; x <= 69; ++x) {
    EXPECT_EQ(screen.pixel(x, 8), kRed) << x;
  }
  EXPECT_EQ(screen.pixel(70, 8), kBlack);
  for (const int pen_x : {0, 6, 14, 20, 31, 40, 46, 52, 58, 67}) {
    EXPECT_EQ(screen.pixel(pen_x, 6), kRed) << pen_x;
  }
}

}  // namespace
}  // namespace vesk
