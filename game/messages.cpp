/*
 * Draws the game's texts as pen strokes at fixed screen positions. Each text is a table of glyphs,
 * giving family, strokes and pen point, which a function draws after setting the colour. Text is
 * removed by drawing the same table in the background's colour, so old wording must be wiped
 * before new wording goes over it. The reveal functions work from the game state instead, reading
 * the computer's grid and the stored target-board points.
 */
#include "game/messages.h"

#include "display/glyphs.h"
#include "display/palette.h"
#include "game/board_labels.h"
#include "game/pen_glyphs.h"

namespace vesk {
namespace {

constexpr GlyphFamily kFoot = GlyphFamily::foot_capitals;
constexpr GlyphFamily kTop = GlyphFamily::top_capitals;
constexpr GlyphFamily kTall = GlyphFamily::capitals_13;

// The glyphs of the game's lettering, by the strokes that pick each variant.
constexpr std::string_view kE = "U6 R4 L4 D3 R2 L2 D3 R4";
// Arms of 6 pixels against kE's 4. The pen stays down, so in both an arm is drawn out and then
// retraced.
constexpr std::string_view kWideE = "R6 L6 U3 R3 L3 U3 R6";
constexpr std::string_view kN = "U6 F6 U6";
constexpr std::string_view kM = "U6 F3 E3 D6";
// The pen starts at the foot of the stem and the arms reach 3 pixels to either side, so x is the
// letter's middle, not its left edge.
constexpr std::string_view kY = "U3 H3 F3 E3";
// Starts at the fork, 3 rows above the foot: in kEasy the pen is at y 22 and the stem ends on row
// 25 with the other letters.
constexpr std::string_view kCentredY = "H3 F3 E3 G3 D3";
constexpr std::string_view kF = "U6 R4 L4 D3 R2";
constexpr std::string_view kL = "U6 D6 R4";
constexpr std::string_view kT = "U6 L3 R6";
constexpr std::string_view kO = "H1 U4 E1 R4 F1 D4 G1 L4";
// Same outline as kO, but begun at the middle of the bottom edge, so its pen x is 2 greater for
// the same place.
constexpr std::string_view kCentredO = "L2 H1 U4 E1 R4 F1 D4 G1 L2";
constexpr std::string_view kV = "H3 U3 D3 F3 E3 U3";
constexpr std::string_view kI = "U6";
constexpr std::string_view kG = "H1 U4 E1 R4 F1 H1 L4 G1 D4 F1 R4 E1 U1 L2";
constexpr std::string_view kP = "U6 R4 F1 D1 G1 L4";
constexpr std::string_view kS = "F1 R4 E1 U1 H1 L4 H1 U1 E1 R4 F1";
constexpr std::string_view kR = "U6 R4 F1 D1 G1 L4 R2 F3";
constexpr std::string_view kWideR = "U6 R5 F1 D1 G1 L5 R3 F3";
constexpr std::string_view kD = "U6 R5 F1 D4 G1 L5";
constexpr std::string_view kNarrowD = "U6 R4 F1 D4 G1 L4";
constexpr std::string_view kA = "U3 E3 F3 D1 L6 R6 D2";
// The crossbar sits 3 rows above the foot, one row higher than in kA.
constexpr std::string_view kOpenA = "U3 E3 F3 L6 R6 D3";
constexpr std::string_view kH = "U6 D3 R6 U3 D6";
constexpr std::string_view kDash = "R4";
constexpr std::string_view kSlash = "E6";
constexpr std::string_view kHook = "U1 R2 E1 U1 H1 L4 G1";
constexpr std::string_view kDot = "";  // the point under the hook
// Starts at the top left and drops 6 rows in all, so its pen y must be 6 less than that of the
// foot-pen letters beside it: 185 with 191, or 69 with 75.
constexpr std::string_view kTopU = "D5 F1 R4 E1 U5";

// The message strip: pens on the bottom row, y 191; the S stands one row higher, the dash
// three rows higher between two words, and a question mark is a point with its hook above it.
constexpr int kStripPenY = 191;

constexpr PenGlyph foot(std::string_view strokes, int x) {
  return {kFoot, strokes, x, kStripPenY};
}
// The S begins with F1, one row down, so a pen at 190 puts its lowest row on 191 like the other
// letters.
constexpr PenGlyph foot_s(int x) {
  return {kFoot, kS, x, kStripPenY - 1};
}
constexpr PenGlyph dash(int x) {
  return {kFoot, kDash, x, kStripPenY - 3};
}
constexpr PenGlyph question_dot(int x) {
  return {kFoot, kDot, x, kStripPenY};
}
// The hook's lowest row is 189 and the point is on 191, which leaves row 190 blank between them.
constexpr PenGlyph question_hook(int x) {
  return {kFoot, kHook, x, kStripPenY - 2};
}

// Pen x values follow each glyph's own reach, not an even pitch: the E at 113 ends at 117, while
// the T at 122 begins at 119, leaving one clear column. Changing a variant means checking its
// neighbours' pens.
constexpr PenGlyph kMovingIntoPosition[] = {
    foot(kE, 55),  foot(kN, 61),  foot(kE, 69),  foot(kM, 75),  foot(kY, 86),  foot(kF, 95),
    foot(kL, 101), foot(kE, 107), foot(kE, 113), foot(kT, 122), foot(kM, 132), foot(kO, 141),
    foot(kV, 151), foot(kI, 156), foot(kN, 158), foot(kG, 167), foot(kI, 180), foot(kN, 182),
    foot(kT, 193), foot(kO, 199), foot(kP, 212), foot(kO, 220), foot_s(227),   foot(kI, 235),
    foot(kT, 240), foot(kI, 245), foot(kO, 248), foot(kN, 255),
};

// Reads "ENEMY FLEET DESTROYED - PLAY AGAIN? Y/N". From the P at 190 on, it is kPlayAgainQuestion
// moved 80 pixels right.
constexpr PenGlyph kWinLine[] = {
    foot(kE, 30),       foot(kN, 36),  foot(kE, 44),      foot(kM, 50),  foot(kY, 61),
    foot(kF, 70),       foot(kL, 76),  foot(kE, 82),      foot(kE, 88),  foot(kT, 97),
    foot(kD, 107),      foot(kE, 115), foot_s(121),       foot(kT, 132), foot(kR, 137),
    foot(kO, 145),      foot(kY, 155), foot(kE, 160),     foot(kD, 167), dash(179),
    foot(kP, 190),      foot(kL, 197), foot(kA, 203),     foot(kY, 213), foot(kA, 222),
    foot(kG, 231),      foot(kA, 238), foot(kI, 246),     foot(kN, 248), question_dot(259),
    question_hook(259), foot(kY, 273), foot(kSlash, 276), foot(kN, 284),
};

// After "YOUR", every pen is the win line's moved 4 pixels left, for example the F at 66 instead
// of 70.
constexpr PenGlyph kDefeatLine[] = {
    foot(kY, 33),  foot(kO, 38),      {kTop, kTopU, 45, 185}, foot(kR, 53),      foot(kF, 66),
    foot(kL, 72),  foot(kE, 78),      foot(kE, 84),           foot(kT, 93),      foot(kD, 103),
    foot(kE, 111), foot_s(117),       foot(kT, 128),          foot(kR, 133),     foot(kO, 141),
    foot(kY, 151), foot(kE, 156),     foot(kD, 163),          dash(175),         foot(kP, 186),
    foot(kL, 193), foot(kA, 199),     foot(kY, 209),          foot(kA, 218),     foot(kG, 227),
    foot(kA, 234), foot(kI, 242),     foot(kN, 244),          question_dot(255), question_hook(255),
    foot(kY, 269), foot(kSlash, 272), foot(kN, 280),
};

// The question alone, near the middle of the strip. Its pens fall among the words of the win and
// defeat lines, so it must not be written over either of them.
constexpr PenGlyph kPlayAgainQuestion[] = {
    foot(kP, 110),      foot(kL, 117), foot(kA, 123),     foot(kY, 133), foot(kA, 142),
    foot(kG, 151),      foot(kA, 158), foot(kI, 166),     foot(kN, 168), question_dot(179),
    question_hook(179), foot(kY, 193), foot(kSlash, 196), foot(kN, 204),
};

constexpr PenGlyph kYourTurn[] = {
    {kFoot, kY, 253, 75},     {kFoot, kCentredO, 261, 75}, {kTop, kTopU, 266, 69},
    {kFoot, kWideR, 274, 75}, {kFoot, kT, 291, 75},        {kTop, kTopU, 296, 69},
    {kFoot, kWideR, 304, 75}, {kFoot, kN, 312, 75},
};
// Shares its row with kYourTurn and overlaps it, with kTurn ten rows below; the two signs can't be
// shown together.
constexpr PenGlyph kEnemy[] = {
    {kFoot, kWideE, 268, 75}, {kFoot, kN, 276, 75}, {kFoot, kWideE, 284, 75},
    {kFoot, kM, 292, 75},     {kFoot, kY, 303, 75},
};
constexpr PenGlyph kTurn[] = {
    {kFoot, kT, 274, 85},
    {kTop, kTopU, 279, 79},
    {kFoot, kWideR, 287, 85},
    {kFoot, kN, 295, 85},
};

constexpr PenGlyph kHard[] = {
    {kFoot, kH, 75, 25},
    {kFoot, kOpenA, 83, 25},
    {kFoot, kR, 91, 25},
    {kFoot, kNarrowD, 98, 25},
};
constexpr PenGlyph kEasy[] = {
    {kFoot, kWideE, 213, 25},
    {kFoot, kOpenA, 221, 25},
    {kFoot, kS, 229, 24},
    {kFoot, kCentredY, 240, 22},
};
// The arrow's own strokes end at x 210, clear of the E of "EASY" at 213.
constexpr std::string_view kSkillArrowStrokes = "E3 G3 F3 H3 R104 H3 F3 G3";

// Begins 2 rows above the foot, so a pen at 44 reaches row 46, where the other tall letters stand.
constexpr std::string_view kTallS = "F2 R6 E2 U2 H2 L6 H2 U2 E2 R6 F2";
constexpr std::string_view kTallK = "U12 D6 R2 E6 G6 F6";
constexpr std::string_view kTallI = "U12";
constexpr std::string_view kTallL = "U12 D12 R8";
constexpr std::string_view kTallE = "R8 L8 U6 R4 L4 U6 R8";
// Drawn from the top left: 7 and 5 rows down from 34 end on row 46.
constexpr std::string_view kTallV = "D7 F5 E5 U7";
constexpr PenGlyph kSkillLevel[] = {
    {kTall, kTallS, 100, 44}, {kTall, kTallK, 114, 46}, {kTall, kTallI, 126, 46},
    {kTall, kTallL, 130, 46}, {kTall, kTallL, 142, 46}, {kTall, kTallL, 162, 46},
    {kTall, kTallE, 174, 46}, {kTall, kTallV, 186, 34}, {kTall, kTallE, 200, 46},
    {kTall, kTallL, 212, 46},
};

// The key panel's sound word ends in "N" (ON) or "FF" (OFF), in the top-pen capitals.
constexpr PenGlyph kSoundOn[] = {{kTop, "D6 U6 F6 U6", 305, 39}};
constexpr PenGlyph kSoundOff[] = {
    {kTop, "R4 L4 D3 R2 L2 D3", 305, 39},
    {kTop, "R4 L4 D3 R2 L2 D3", 312, 39},
};

void write_strip_line(Screen& screen, int colour, std::span<const PenGlyph> glyphs) {
  screen.set_colour(colour);
  draw_pen_glyphs(screen, glyphs);
}

}  // namespace

// The order matters: the outline and its fill come first, as everything after them is lettering on
// the white. The box covers x 70 to 249 and y 1 to 51.
void draw_skill_level_box(Screen& screen) {
  screen.set_colour(kWhite, 0);
  screen.draw_shape(70, 1, "R179 D50 L179 U50");
  // Starts the fill one pixel inside the corner at (70, 1).
  screen.paint_area(71, 2);
  screen.set_colour(kBlue);
  // The digits are the target board's own column labels, drawn at their usual places, so they line
  // up with that board's columns.
  for (char digit = '0'; digit <= '9'; ++digit) {
    draw_label(screen, Board::target, digit);
  }
  screen.set_colour(kGreen);
  draw_pen_glyphs(screen, kHard);
  screen.set_colour(kRed);
  screen.draw_shape(106, 22, kSkillArrowStrokes);
  screen.set_colour(kGreen);
  draw_pen_glyphs(screen, kEasy);
  screen.set_colour(kBlack);
  draw_pen_glyphs(screen, kSkillLevel);
}

void show_sound_switch(Screen& screen, bool sound_on) {
  // The old ending is drawn again in the panel's white, then the new one in blue.
  const std::span<const PenGlyph> on(kSoundOn);
  const std::span<const PenGlyph> off(kSoundOff);
  const std::span<const PenGlyph> old_ending = sound_on ? off : on;
  const std::span<const PenGlyph> new_ending = sound_on ? on : off;
  // White must come before blue: "N" and the first "F" share the stem at x 305, and wiping
  // afterwards would cut it out of the new word.
  screen.set_colour(kWhite);
  draw_pen_glyphs(screen, old_ending);
  screen.set_colour(kBlue);
  draw_pen_glyphs(screen, new_ending);
}

// The other side's sign is blacked out before this side's is drawn, because their letters overlap.
// Calling it again for the same side just redraws the same picture.
void show_turn_sign(Screen& screen, Turn turn) {
  if (turn == Turn::computer) {
    screen.set_colour(kBlack);
    draw_pen_glyphs(screen, kYourTurn);
    screen.set_colour(kYellow);
    draw_pen_glyphs(screen, kEnemy);
    draw_pen_glyphs(screen, kTurn);
    return;
  }
  screen.set_colour(kBlack);
  draw_pen_glyphs(screen, kEnemy);
  draw_pen_glyphs(screen, kTurn);
  screen.set_colour(kWhite);
  draw_pen_glyphs(screen, kYourTurn);
}

// Taking the colour as an argument lets one table both write the line and wipe it, pixel for
// pixel.
void write_moving_into_position(Screen& screen, int colour) {
  write_strip_line(screen, colour, kMovingIntoPosition);
}

void write_win_line(Screen& screen) {
  write_strip_line(screen, kRed, kWinLine);
}

void write_defeat_line(Screen& screen) {
  write_strip_line(screen, kRed, kDefeatLine);
}

void write_play_again_question(Screen& screen) {
  write_strip_line(screen, kRed, kPlayAgainQuestion);
}

void show_play_again_question(Screen& screen, const GameState& state) {
  if (!state.end_line_written) {
    write_play_again_question(screen);
  }
}

void reveal_computer_fleet(Screen& screen, const GameState& state) {
  screen.set_colour(kYellow);
  for (int square = 0; square < 100; ++square) {
    reveal_ship_square(screen, state, square);
  }
}

// Reads the stored target points, which must have been filled before any reveal.
void reveal_ship_square(Screen& screen, const GameState& state, int square) {
  const auto cell = static_cast<char>(state.computer_grid[square]);
  // Open water, the fired-at code 254, "H" and "M" are no class letters, so such squares are left
  // as they are on the screen.
  if (ship_class_index(cell) < 0) {
    return;
  }
  const ScreenPoint point = state.target_points[square];
  screen.set_colour(kYellow);
  screen.draw_shape(point.x, point.y - 3, ship_letter_glyph(cell).strokes);
}

}  // namespace vesk
