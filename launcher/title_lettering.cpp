#include "launcher/title_lettering.h"

#include "display/palette.h"

namespace vesk {
namespace {

// A slab-serif face of single-pixel lines laid side by side: stems 2 or 3 columns wide from
// column 2, bars 2 rows deep running out to column 0, arms and legs 2 or 3 columns wide, corners
// of the round parts cut by 2-pixel diagonals, 2-pixel ticks on the bar ends. Steep strokes are
// stairs of straight and diagonal moves. Each string starts at the letter's top-left corner,
// (0, 0), and stays within columns 0..17 and rows 0..24.
constexpr TitleLetter kTitleLetters[] = {
    {'V', 54, kRed,
     "R6 D L6 R2 D4 F D3 F D3 F D3 F D3 F D F "  // left serif, left arm's outer edge
     "E U E U3 E U3 E U3 E U3 E U5 L2 R5 D L5 "  // right arm's inner edge, right serif
     "R3 D4 G D3 G D3 G D3 G D3 G D G "          // right arm's outer edge
     "H U H U3 H U3 H U3 H U3 H U4 "             // left arm, middle
     "R D4 F D3 F D3 F D3 F D3 F D"},            // left arm, inner edge
    {'E', 76, kRed,
     "R17 D3 L U3 D L16 "          // top bar and its tick
     "R2 D23 L2 R17 U3 L D2 L16 "  // stem, bottom bar and its tick
     "R3 U22 R D22 "               // the rest of the stem
     "U11 R9 U3 L D5 R U3 L9"},    // middle bar and its tick
    {'S', 98, kRed,
     "R17 D3 L U3 D L16 "             // top bar and its tick
     "R2 D9 F R12 F2 D9 G2 L15 "      // the spine from top left to bottom bar
     "U3 R D2 R15 U10 L2 F D8 L "     // bottom tick, bottom bar, lower right side
     "E U9 L11 U11 L D9 R2 H U6 E"},  // middle bar, upper left side
    {'K', 120, kRed,
     "R6 D L6 R2 D23 L2 R6 U L6 R3 U22 R D22 "  // serifs and stem
     "U11 E10 U2 L2 R5 D L5 R3 D G9 "           // arm and its serif
     "D L D F9 R2 H9 L F9 "                     // leg
     "D L3 R5 D L5"},                           // leg's serif
    {'A', 165, kBlue,
     "R15 D L15 R16 F D22 L4 U R3 U21 "  // top bar, right leg and its serif
     "L3 F R D19 U8 L10 U R9 L12 "       // right leg's inside, cross bar
     "U12 D23 L2 R6 U L6 R3 U22 R D22 "  // left leg and its serif
     "U20 E R G"},                       // inner corner
    {'R', 187, kBlue,
     "R15 D L15 R16 F D8 G2 L13 "               // bowl's outer edge
     "U11 D23 L2 R6 U L6 R3 U22 R D22 "         // stem and its serifs
     "U12 R12 U9 L2 R D8 L "                    // bowl's inner edge
     "G2 L4 D F7 D2 R U2 H7 R F7 D4 L5 U R4"},  // leg and its serif
    {'O', 209, kBlue,
     "R17 D L17 R2 D23 L2 R17 U L17 "              // top and bottom bars
     "R3 U22 R D22 R9 U22 R D22 R U22 "            // left and right sides
     "L3 D2 H2 L4 D L D G D17 R D R F R4 U R U"},  // the four inner corners
    {'N', 231, kBlue,
     "R5 D L5 R2 D23 L2 R5 U L5 R3 U22 "               // left stem and serifs
     "G F D F D F D F D F D F D F D F D F D F D F D "  // diagonal's left edge
     "R U24 L2 R5 D L5 R3 D23 "                        // right stem and serif
     "H2 U H U H U H U H U H U H U H U H U H U H "     // diagonal, middle
     "R F D F D F D F D F D F D F D F D F D F D F"},   // diagonal's right edge
};

}  // namespace

std::span<const TitleLetter> title_letters() {
  return kTitleLetters;
}

void draw_title_lettering(Screen& screen) {
  for (const TitleLetter& letter : kTitleLetters) {
    screen.set_colour(letter.colour);
    screen.draw_shape(letter.left, kTitleLetterTop, letter.strokes);
  }
}

}  // namespace vesk
