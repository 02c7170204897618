/*
 * Draws board labels and hit pegs on a fresh graphics screen and checks them by reading the pixels
 * back. Colour is the measuring tool: a test draws in one colour, then colour_box gives the box
 * around that colour's pixels and count_colour their number, so a stray pixel shows up as a larger
 * box or an unexpected count. The label tests cover single labels, a whole board, and a red echo
 * followed by a redraw. The peg tests share a fixture with a screen and a GameState, whose
 * peg_offsets carry the next peg's place from one hit to the next.
 */
#include "game/board_labels.h"

#include <gtest/gtest.h>

#include <array>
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

// Capitalised because it starts a generated test name, such as TargetA.
const char* board_name(Board board) {
  return board == Board::target ? "Target" : "Fleet";
}

const char* board_words(Board board) {
  return board == Board::target ? "target" : "fleet";
}

// The box is left, top, right, bottom with both ends included: {117, 7, 118, 13} is two pixels
// wide and seven high.
struct LabelBoxCase {
  Board board;
  char key;
  PixelBox box;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LabelBoxCase; without it a failure would show the case as raw bytes.
void PrintTo(const LabelBoxCase& label, std::ostream* out) {
  *out << board_words(label.board) << " board label " << label.key << " at " << label.box;
}

// Names must be unique within one instantiation and hold no blanks or punctuation. The key is made
// a string first, since adding a char to the const char* would move the pointer instead of
// appending.
std::string label_case_name(const ::testing::TestParamInfo<LabelBoxCase>& info) {
  return board_name(info.param.board) + std::string(1, info.param.key);
}

class LabelBox : public ::testing::TestWithParam<LabelBoxCase> {};

TEST_P(LabelBox, FillsItsPlaceBesideTheBoard) {
  // Given a blank screen and the current colour light cyan
  Screen screen = testing::graphics_screen();
  // draw_label uses the current colour, so this must come before the call for colour_box to find
  // the label.
  screen.set_colour(kLightCyan);
  // When one label is drawn
  draw_label(screen, GetParam().board, GetParam().key);
  // Then its pixels fill exactly its listed box
  EXPECT_EQ(colour_box(screen, kLightCyan), GetParam().box);
}

// The digits share rows 7 to 13 and start about 11 pixels apart, while the letters stand in a
// column at the left, 9 rows apart from B on. The widths differ with the shape of the character,
// so a box can't be worked out from its neighbour's.
INSTANTIATE_TEST_SUITE_P(TargetBoard, LabelBox,
                         ::testing::Values(LabelBoxCase{Board::target, '0', {106, 7, 109, 13}},
                                           LabelBoxCase{Board::target, '1', {117, 7, 118, 13}},
                                           LabelBoxCase{Board::target, '2', {128, 7, 131, 13}},
                                           LabelBoxCase{Board::target, '3', {139, 7, 143, 13}},
                                           LabelBoxCase{Board::target, '4', {149, 7, 155, 13}},
                                           LabelBoxCase{Board::target, '5', {161, 7, 165, 13}},
                                           LabelBoxCase{Board::target, '6', {172, 7, 176, 13}},
                                           LabelBoxCase{Board::target, '7', {183, 7, 187, 13}},
                                           LabelBoxCase{Board::target, '8', {194, 7, 198, 13}},
                                           LabelBoxCase{Board::target, '9', {205, 7, 209, 13}},
                                           LabelBoxCase{Board::target, 'A', {94, 16, 100, 22}},
                                           LabelBoxCase{Board::target, 'B', {94, 26, 100, 31}},
                                           LabelBoxCase{Board::target, 'C', {94, 35, 100, 40}},
                                           LabelBoxCase{Board::target, 'D', {94, 44, 100, 49}},
                                           LabelBoxCase{Board::target, 'E', {94, 53, 100, 58}},
                                           LabelBoxCase{Board::target, 'F', {94, 62, 100, 67}},
                                           LabelBoxCase{Board::target, 'G', {94, 71, 100, 76}},
                                           LabelBoxCase{Board::target, 'H', {94, 80, 100, 85}},
                                           LabelBoxCase{Board::target, 'I', {95, 89, 99, 94}},
                                           LabelBoxCase{Board::target, 'J', {94, 98, 100, 103}}),
                         label_case_name);

// The digits here are four rows high. The letters run down a slant: each starts further left than
// the one above, from x 85 for A to x 23 for J, and their height grows from five rows to eight.
INSTANTIATE_TEST_SUITE_P(FleetBoard, LabelBox,
                         ::testing::Values(LabelBoxCase{Board::fleet, '0', {103, 106, 109, 109}},
                                           LabelBoxCase{Board::fleet, '1', {117, 106, 119, 109}},
                                           LabelBoxCase{Board::fleet, '2', {127, 106, 131, 109}},
                                           LabelBoxCase{Board::fleet, '3', {138, 106, 142, 109}},
                                           LabelBoxCase{Board::fleet, '4', {149, 106, 155, 109}},
                                           LabelBoxCase{Board::fleet, '5', {161, 106, 165, 109}},
                                           LabelBoxCase{Board::fleet, '6', {172, 106, 177, 109}},
                                           LabelBoxCase{Board::fleet, '7', {183, 106, 187, 109}},
                                           LabelBoxCase{Board::fleet, '8', {194, 106, 200, 109}},
                                           LabelBoxCase{Board::fleet, '9', {205, 106, 211, 109}},
                                           LabelBoxCase{Board::fleet, 'A', {85, 111, 93, 115}},
                                           LabelBoxCase{Board::fleet, 'B', {79, 117, 90, 121}},
                                           LabelBoxCase{Board::fleet, 'C', {74, 123, 84, 127}},
                                           LabelBoxCase{Board::fleet, 'D', {67, 129, 79, 133}},
                                           LabelBoxCase{Board::fleet, 'E', {61, 135, 74, 139}},
                                           LabelBoxCase{Board::fleet, 'F', {54, 141, 69, 146}},
                                           LabelBoxCase{Board::fleet, 'G', {48, 148, 62, 153}},
                                           LabelBoxCase{Board::fleet, 'H', {39, 155, 56, 161}},
                                           LabelBoxCase{Board::fleet, 'I', {35, 163, 47, 169}},
                                           LabelBoxCase{Board::fleet, 'J', {23, 171, 43, 178}}),
                         label_case_name);

// Here set tells whether the label must colour the point or leave it black.
struct LabelPixelCase {
  Board board;
  char key;
  int x;
  int y;
  bool set;
};

// Complements the box test, which sees just the outer extent and would accept a solid block. Both
// false points lie inside their label's box: (107, 10) within the 0, and (94, 98) at the top left
// corner of the J.
TEST(BoardLabels, ListedPointsAreSetAndGapsStayEmpty) {
  for (const LabelPixelCase& probe : {
           LabelPixelCase{Board::target, '0', 107, 7, true},
           LabelPixelCase{Board::target, '0', 107, 10, false},  // the hollow of the 0
           LabelPixelCase{Board::target, '6', 173, 10, true},
           LabelPixelCase{Board::target, '7', 184, 13, true},
           LabelPixelCase{Board::target, 'J', 94, 102, true},
           LabelPixelCase{Board::target, 'J', 94, 98, false},
           LabelPixelCase{Board::fleet, '8', 194, 106, true},
           LabelPixelCase{Board::fleet, 'A', 89, 113, true},
           LabelPixelCase{Board::fleet, 'G', 56, 151, true},
           LabelPixelCase{Board::fleet, 'J', 23, 177, true},
       }) {
    // A new screen for each probe keeps an earlier label from colouring the point under test.
    Screen screen = testing::graphics_screen();
    screen.set_colour(kLightCyan);
    draw_label(screen, probe.board, probe.key);
    EXPECT_EQ(screen.pixel(probe.x, probe.y), probe.set ? kLightCyan : kBlack)
        << probe.key << " at " << probe.x << ", " << probe.y;
  }
}

// The keys include near misses: '/' and 'K' come directly before '0' and after 'J' in ASCII, and
// 'a' shows that lower case isn't folded to a label.
TEST(BoardLabels, OtherKeysDrawNothing) {
  Screen screen = testing::graphics_screen();
  screen.set_colour(kLightCyan);
  for (const char key : {'K', 'a', ' ', '\0', '/'}) {
    draw_label(screen, Board::target, key);
    draw_label(screen, Board::fleet, key);
  }
  // One count at the end is enough, since a mark left by any of the ten calls would still be on
  // the screen.
  EXPECT_EQ(count_colour(screen, kLightCyan), 0);
}

TEST(BoardLabels, AllLabelsAreLightCyanWhateverTheColourBefore) {
  // Given the current colour red
  Screen screen = testing::graphics_screen();
  // Unlike draw_label, draw_board_labels picks its own colour; if it used the current one, the
  // labels would come out red.
  screen.set_colour(kRed);
  // When a board's labels are drawn
  draw_board_labels(screen, Board::target);
  // Then all twenty stand in light cyan in the target board's strips
  EXPECT_EQ(count_colour(screen, kRed), 0);
  // The box joins the extremes of the single labels: left 94 from the letters, top 7 from the
  // digits, right 209 from the 9 and bottom 103 from the J.
  EXPECT_EQ(colour_box(screen, kLightCyan), (PixelBox{94, 7, 209, 103}));
}

// The point must be one the label really colours, because the test expects it to turn red and then
// light cyan.
struct EchoCase {
  Board board;
  char key;
  int x;  // a pixel of the label
  int y;
};

void PrintTo(const EchoCase& echo, std::ostream* out) {
  *out << board_words(echo.board) << " board label " << echo.key << ", pixel (" << echo.x << ", "
       << echo.y << ")";
}

class LabelEcho : public ::testing::TestWithParam<EchoCase> {};

TEST_P(LabelEcho, TurnsRedAndTheRedrawRestoresIt) {
  // Given the board's labels in light cyan
  Screen screen = testing::graphics_screen();
  draw_board_labels(screen, GetParam().board);
  // When the key's label is echoed in red
  screen.set_colour(kRed);
  // Draws over the light cyan label in place, without clearing it first.
  draw_label(screen, GetParam().board, GetParam().key);
  // Then it is red
  EXPECT_EQ(screen.pixel(GetParam().x, GetParam().y), kRed);
  // And redrawing the labels leaves no red behind
  draw_board_labels(screen, GetParam().board);
  // This shows the label is back rather than erased; the count after it covers the pixels the
  // single point can't speak for.
  EXPECT_EQ(screen.pixel(GetParam().x, GetParam().y), kLightCyan);
  EXPECT_EQ(count_colour(screen, kRed), 0);
}

// Takes a letter and a digit from each board. It needs its own naming lambda because
// label_case_name accepts LabelBoxCase parameters.
INSTANTIATE_TEST_SUITE_P(
    BoardLabels, LabelEcho,
    ::testing::Values(EchoCase{Board::target, 'C', 94, 36}, EchoCase{Board::target, '7', 187, 7},
                      EchoCase{Board::fleet, 'H', 42, 158}, EchoCase{Board::fleet, '0', 105, 109}),
    [](const ::testing::TestParamInfo<EchoCase>& param_info) {
      return board_name(param_info.param.board) + std::string(1, param_info.param.key);
    });

// GoogleTest builds a new fixture for each test, so pegs and offsets never carry over between
// tests. The members are protected so that the test classes derived from it can reach them.
class HitPegs : public ::testing::Test {
 protected:
  Screen screen = testing::graphics_screen();
  GameState state;
};

// The pen is the class's first point plus its offset: the fifth carrier peg is drawn at offset 40,
// so x is 14 + 40 = 54. The search box starts at x 50 to leave out the fourth peg, which ends at
// 46.
TEST_F(HitPegs, FifthCarrierPegStandsAt54) {
  // When the player hits the carrier five times
  for (int hit = 0; hit < 5; ++hit) {
    add_hit_peg(screen, state, 'C');
  }
  // Then the fifth peg's block spans x 52..56, y 10..17, around its pen (54, 16)
  EXPECT_EQ(colour_box(screen, kRed, {50, 0, 75, 30}), (PixelBox{52, 10, 56, 17}));
  EXPECT_EQ(screen.pixel(54, 16), kRed);
  // And the five pegs stand 10 apart from x 14
  EXPECT_EQ(colour_box(screen, kRed), (PixelBox{12, 10, 56, 17}));
  // The offset already points past the last peg: five steps of 10 give 50, though the fifth peg
  // was drawn at 40.
  EXPECT_EQ(state.peg_offsets[0], 50);
}

// The pen is where the first peg goes, while the class's offset is still zero.
struct FirstPegCase {
  char letter;
  Point pen;
};

void PrintTo(const FirstPegCase& peg, std::ostream* out) {
  *out << "class " << peg.letter << ", pen (" << peg.pen.x << ", " << peg.pen.y << ")";
}

// HitPegs already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class FirstPeg : public HitPegs, public ::testing::WithParamInterface<FirstPegCase> {};

TEST_P(FirstPeg, StandsOnItsClassPicture) {
  // When the player first hits the class
  screen.set_colour(kLightCyan);
  // The colour is light cyan at this call, so a red peg shows that add_hit_peg sets its own.
  add_hit_peg(screen, state, GetParam().letter);
  // Then a red peg stands with its pen at the class's point
  const Point pen = GetParam().pen;
  EXPECT_EQ(screen.pixel(pen.x, pen.y), kRed);
  // The pen isn't the middle of the block: the peg reaches two pixels to either side, six up and
  // one down. For pen (14, 16) that gives {12, 10, 16, 17}.
  EXPECT_EQ(colour_box(screen, kRed), (PixelBox{pen.x - 2, pen.y - 6, pen.x + 2, pen.y + 1}));
}

INSTANTIATE_TEST_SUITE_P(HitPegs, FirstPeg,
                         ::testing::Values(FirstPegCase{'C', {14, 16}}, FirstPegCase{'B', {18, 44}},
                                           FirstPegCase{'S', {21, 70}}, FirstPegCase{'D', {25, 94}},
                                           FirstPegCase{'P', {29, 117}}),
                         [](const ::testing::TestParamInfo<FirstPegCase>& param_info) {
                           return std::string("Class") + param_info.param.letter;
                         });

// The four B pegs have pens at 18, 28, 38 and 48, so with two pixels on either side they span 16
// to 50. The search boxes cover separate rows, which keeps the two classes apart.
TEST_F(HitPegs, EachClassStepsOnlyItsOwnOffset) {
  // When the B class is hit four times and the D class once
  for (int hit = 0; hit < 4; ++hit) {
    add_hit_peg(screen, state, 'B');
  }
  add_hit_peg(screen, state, 'D');
  // Then the B pegs run from x 18 to 48 and the D peg stands at 25
  EXPECT_EQ(colour_box(screen, kRed, {0, 30, 75, 50}), (PixelBox{16, 38, 50, 45}));
  EXPECT_EQ(colour_box(screen, kRed, {0, 80, 75, 100}), (PixelBox{23, 88, 27, 95}));
  // The offsets stand in the order C, B, S, D.
  EXPECT_EQ(state.peg_offsets, (std::array<int, 4>{0, 40, 0, 10}));
}

// P has no entry among the four offsets, so its second hit lands on the first peg and leaves them
// all at zero.
TEST_F(HitPegs, PtBoatHasOnePlace) {
  add_hit_peg(screen, state, 'P');
  add_hit_peg(screen, state, 'P');
  EXPECT_EQ(colour_box(screen, kRed), (PixelBox{27, 111, 31, 118}));
  EXPECT_EQ(state.peg_offsets, (std::array<int, 4>{}));
}

// The row's right edge follows from the length: for S, the pen starts at 21, two more pegs add 20
// and the half width adds 2, giving 43.
struct PegCapCase {
  char letter;
  int length;
  PixelBox row;  // where the class's pegs stand once it is sunk
};

void PrintTo(const PegCapCase& cap, std::ostream* out) {
  *out << "class " << cap.letter;
}

class PegCap : public HitPegs, public ::testing::WithParamInterface<PegCapCase> {};

TEST_P(PegCap, StopsAtTheShipsLength) {
  // When a class is answered as hit ten times more often than the ship has squares
  const PegCapCase& cap = GetParam();
  // Without a cap, the fifteen C hits would carry the last pen to 14 + 140 = 154, far outside the
  // expected row.
  for (int hit = 0; hit < cap.length + 10; ++hit) {
    add_hit_peg(screen, state, cap.letter);
  }
  // Then its row holds exactly its pegs, and nothing red stands anywhere else
  EXPECT_EQ(colour_box(screen, kRed), cap.row);
  const int ship_class = ship_class_index(cap.letter);
  // Keeps a class whose index lies past the four offsets from reading beyond the array; its box is
  // still checked above.
  if (ship_class < static_cast<int>(state.peg_offsets.size())) {
    EXPECT_EQ(state.peg_offsets[static_cast<std::size_t>(ship_class)], 10 * cap.length);
  }
}

INSTANTIATE_TEST_SUITE_P(HitPegs, PegCap,
                         ::testing::Values(PegCapCase{'C', 5, {12, 10, 56, 17}},
                                           PegCapCase{'B', 4, {16, 38, 50, 45}},
                                           PegCapCase{'S', 3, {19, 64, 43, 71}},
                                           PegCapCase{'D', 2, {23, 88, 37, 95}},
                                           PegCapCase{'P', 1, {27, 111, 31, 118}}),
                         [](const ::testing::TestParamInfo<PegCapCase>& param_info) {
                           return std::string("Class") + param_info.param.letter;
                         });

// H is a valid row label but no ship class. The count also shows that no peg was drawn before the
// throw.
TEST_F(HitPegs, LetterThatIsNoShipIsAnError) {
  EXPECT_THROW(add_hit_peg(screen, state, 'H'), ProgramError);
  EXPECT_EQ(count_colour(screen, kRed), 0);
}

}  // namespace
}  // namespace vesk
