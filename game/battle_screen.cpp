#include "game/battle_screen.h"

#include <string>

#include "display/errors.h"
#include "display/glyphs.h"
#include "display/palette.h"
#include "game/board_labels.h"
#include "game/pen_glyphs.h"
#include "game/ship_pictures.h"

namespace vesk {
namespace {

// The case outline, one continuous pen path from (317, 180).
constexpr std::string_view kCaseStrokes[] = {
    "H75 U100 L165 D100 G75 R315 D15 L315 U15 E75 R165",
    "L30 F75 H50 R30 D15 L15 R15 U15 L15 H10 U15 D15 L15",
    "F25 R15 F35 L15 H75 U100 L120 D100 G75 E75 L15 D15",
    "U15 E5 R10 L10 U90 R10 L10 H5 R165 G5 L25 R25 D90 F5",
    "H5 L25 D5",
};

// The front edge, the lid's and the base's side rims and the hinge block; the panels stay black.
constexpr Point kCasePaintSeeds[] = {{10, 185}, {90, 50},   {220, 50},
                                     {80, 110}, {220, 110}, {250, 135}};

struct FleetCrossLine {
  int y;
  int left;
  int right;
};

constexpr FleetCrossLine kFleetCrossLines[] = {
    {110, 88, 216}, {116, 82, 222}, {122, 76, 228}, {128, 70, 234}, {134, 64, 240},
    {140, 58, 246}, {147, 51, 253}, {154, 44, 260}, {162, 36, 268}, {170, 28, 276},
};

struct StrokeShape {
  int x;
  int y;
  std::string_view strokes;
};

// Each class name is one joined word of 5-row capitals. VESKARON shares its joins with the
// others: V meets E on the top line, E and S share the base line as in DESTROYER, S runs into
// K's stem as in SUBMARINE, K's foot leads into A as C does in CARRIER, and O joins N on top.
constexpr StrokeShape kShipNames[] = {
    {17, 26,
     "L3 G1 D2 F1 R5 E4 F2 L3 R3 F2 R1 U4 R3 F1 G1 L2 R2 F2 R1 U4 R3 F1 G1 L2 R2 F2 R1 U4 D4 R6 L4 "
     "U2 R2 L2 U2 R4 L4 D4 R6 U4 R3 F1 G1 L2 R2 F2"},
    {9, 52,
     "D2 F2 E2 U2 R6 L4 D2 R2 L2 D2 R8 E1 H1 L2 H1 E1 R5 D4 U2 R1 E2 G2 F2 R1 E4 F2 L3 R3 F2 R1 U4 "
     "R3 F1 G1 L2 R2 F2 R1 U3 E1 R2 F1 D2 G1 L2 R2 E1 U3 R2 D4 U4 F4 U4"},
    {6, 81,
     "R3 E1 H1 L2 H1 E1 R5 D3 F1 R2 E1 U3 R2 D4 R3 E1 H1 L2 R2 E1 H1 L3 D4 R6 U4 F2 E2 D4 R1 E4 F2 "
     "L3 R3 F2 R1 U4 R2 F1 G1 L2 R2 F2 R1 U4 D4 R2 U4 F4 U4 R6 L4 D2 R2 L2 D2 R4"},
    {6, 102,
     "D4 U4 R3 F1 D2 G1 L3 R6 U4 R4 L4 D2 R2 L2 D2 R8 E1 H1 L2 H1 E1 R9 L3 D4 U4 R4 D4 U4 R3 F1 G1 "
     "L3 R3 F2 R1 U3 E1 R2 F1 D2 G1 L2 R2 E1 U3 R1 F2 D2 U2 E2 R5 L4 D2 R2 L2 D2 R6 U4 R3 F1 G1 L3 "
     "R3 F2"},
    {10, 129, "U2 R3 E1 H1 L3 D2 U2 R11 L3 D4"},
    {24, 129, "U4 R3 F1 G1 L3 R3 F1 G1 L3 R6 U3 E1 R2 F1 D2 G1 L2 R4 E4 F2 L3 R3 F2 R1 U4 L2 R4"},
};

constexpr std::string_view kKeyPanelWithLevelStrokes = "R65 D45 L65 U45";
constexpr std::string_view kKeyPanelWithoutLevelStrokes = "R65 D30 L65 U30";

constexpr GlyphFamily kTop = GlyphFamily::top_capitals;
constexpr GlyphFamily kFoot = GlyphFamily::foot_capitals;

constexpr PenGlyph kQuitInitial[] = {{kTop, "D4 F1 R2 E1 H1 F2 H1 U4 H1 L2", 258, 26}};
constexpr PenGlyph kQuitRest[] = {
    {kTop, "D5 F1 R2 E1 U5", 265, 25}, {kTop, "D6", 272, 25}, {kTop, "R4 L2 D6", 275, 25}};
constexpr PenGlyph kSoundInitial[] = {{kTop, "H1 L2 G1 D1 F1 R2 F1 D1 G1 L2 H1", 262, 40}};
constexpr PenGlyph kSoundRest[] = {
    {kTop, "R2 F1 D4 G1 L2 H1 U4 E1", 266, 39},
    {kTop, "D5 F1 R2 E1 U5", 272, 39},
    {kTop, "D6 U6 F6 U6", 279, 39},
    {kTop, "D6 R3 E1 U4 H1 L3", 288, 39},
    {kTop, "R2 F1 D4 G1 L2 H1 U4 E1", 299, 39},
    {kTop, "D6 U6 F6 U6", 305, 39},
};
constexpr PenGlyph kLevel[] = {
    {kTop, "D6 R4", 259, 53},       {kTop, "R4 L4 D3 R2 L2 D3 R4", 266, 53},
    {kTop, "D4 F2 E2 U4", 273, 53}, {kTop, "R4 L4 D3 R2 L2 D3 R4", 280, 53},
    {kTop, "D6 R4", 287, 53},
};

constexpr PenGlyph kEnemyFleetTitle[] = {
    {kFoot, "U6 R4 L4 D3 R2 L2 D3 R4", 0, 6},
    {kFoot, "U6 F6 U6", 6, 6},
    {kFoot, "U6 R4 L4 D3 R2 L2 D3 R4", 14, 6},
    {kFoot, "U6 F3 E3 D6", 20, 6},
    {kFoot, "U3 H3 F3 E3", 31, 6},
    {kFoot, "U6 R4 L4 D3 R2", 40, 6},
    {kFoot, "U6 D6 R4", 46, 6},
    {kFoot, "U6 R4 L4 D3 R2 L2 D3 R4", 52, 6},
    {kFoot, "U6 R4 L4 D3 R2 L2 D3 R4", 58, 6},
    {kFoot, "U6 L3 R6", 67, 6},
};

// The level digit stands at fixed pen points, so that every digit fills the same small box.
Point level_digit_pen(char digit) {
  switch (digit) {
    case '4':
      return {303, 59};
    case '3':
    case '5':
    case '6':
    case '8':
    case '9':
      return {300, 58};
    default:
      return {300, 59};
  }
}

void require_square(int square) {
  if (square < 0 || square > 99) {
    throw ProgramError(kSubscriptOutOfRange, "SQUARE " + std::to_string(square));
  }
}

void draw_case(Screen& screen) {
  screen.plot_point(317, 180);
  for (std::string_view strokes : kCaseStrokes) {
    screen.draw_strokes(strokes);
  }
  for (const Point& seed : kCasePaintSeeds) {
    screen.paint_area(seed.x, seed.y);
  }
}

void draw_board_lines(Screen& screen) {
  screen.set_colour(kLightCyan);
  for (int line = 0; line < 10; ++line) {
    screen.draw_line(102 + 11 * line, 6, 102 + 11 * line, 104);
  }
  for (int line = 0; line < 10; ++line) {
    screen.draw_line(93, 15 + 9 * line, 211, 15 + 9 * line);
  }
  for (int line = 0; line < 10; ++line) {
    screen.draw_line(102 + 11 * line, 106, 38 + 25 * line, 179);
  }
  for (const FleetCrossLine& line : kFleetCrossLines) {
    screen.draw_line(line.left, line.y, line.right, line.y);
  }
}

void draw_ship_names(Screen& screen) {
  screen.set_colour(kYellow);
  for (const StrokeShape& name : kShipNames) {
    screen.draw_shape(name.x, name.y, name.strokes);
  }
}

void draw_key_panel(Screen& screen, KeyPanel panel, char skill_level) {
  const bool with_level = panel == KeyPanel::with_level;
  screen.set_colour(kWhite);
  // The right side falls one column beyond the screen, so the fill stops at the screen's edge.
  screen.draw_shape(255, 20, with_level ? kKeyPanelWithLevelStrokes : kKeyPanelWithoutLevelStrokes);
  screen.paint_area(256, 21);
  screen.set_colour(kRed);
  draw_pen_glyphs(screen, kQuitInitial);
  screen.set_colour(kBlue);
  draw_pen_glyphs(screen, kQuitRest);
  screen.set_colour(kRed);
  draw_pen_glyphs(screen, kSoundInitial);
  screen.set_colour(kBlue);
  draw_pen_glyphs(screen, kSoundRest);
  if (!with_level) {
    return;
  }
  draw_pen_glyphs(screen, kLevel);

  const Glyph& digit = digit_glyph(skill_level);
  const Point pen = level_digit_pen(skill_level);
  screen.set_colour(kLightRed);
  screen.draw_shape(pen.x, pen.y, digit.strokes);
}

void draw_peg(Screen& screen, int colour, int x, int y) {
  screen.set_colour(colour);
  screen.draw_shape(x, y, kPegStrokes);
}

}  // namespace

void draw_battle_screen_background(Screen& screen, const GameState& state, KeyPanel panel) {
  screen.set_colour(kBlue, 0);
  screen.clear_screen();
  draw_case(screen);
  draw_board_lines(screen);
  draw_ship_names(screen);
  draw_key_panel(screen, panel, state.skill_level);
}

void complete_battle_screen(Screen& screen, GameState& state) {
  screen.set_colour(kLightCyan);
  for (int square = 0; square < 100; ++square) {
    const ScreenPoint point = target_board_point(square_row(square), square_column(square));
    state.target_points[square] = point;
    screen.draw_ring(point.x, point.y, 1.0F);
  }
  for (int square = 0; square < 100; ++square) {
    const ScreenPoint point = fleet_board_point(square_row(square), square_column(square));
    state.fleet_points[square] = point;
    screen.draw_ring(point.x, point.y, 1.0F);
  }
  draw_board_labels(screen, Board::target);
  draw_board_labels(screen, Board::fleet);
  draw_legend_pictures(screen);
}

void mark_target_shot(Screen& screen, const GameState& state, int square, bool hit) {
  require_square(square);
  const ScreenPoint point = state.target_points[square];
  screen.set_colour(hit ? kRed : kWhite);
  screen.draw_ring(point.x, point.y, 2.0F);
  screen.paint_area(point.x, point.y);
}

void mark_fleet_shot(Screen& screen, const GameState& state, int square, bool hit) {
  require_square(square);
  const ScreenPoint point = state.fleet_points[square];
  if (hit) {
    draw_peg(screen, kRed, point.x, point.y - 3);
    return;
  }
  draw_peg(screen, kWhite, point.x, point.y);
  // A white peg may cover the top of the red peg one row nearer; that one is drawn again.
  // Below row J the grid reads open water, so there is nothing to redraw there.
  const int nearer = square + 10;
  if (nearer < 100 && state.player_grid[nearer] == kHitShip) {
    const ScreenPoint nearer_point = state.fleet_points[nearer];
    draw_peg(screen, kRed, nearer_point.x, nearer_point.y - 3);
  }
}

void draw_enemy_fleet_title(Screen& screen) {
  screen.set_colour(kRed);
  draw_pen_glyphs(screen, kEnemyFleetTitle);
  screen.draw_shape(0, 8, "R69");
}

}  // namespace vesk
