#include "game/board_labels.h"

#include <string>

#include "display/errors.h"
#include "display/palette.h"
#include "game/battle_screen.h"
#include "game/board_label_glyphs.h"

namespace vesk {
namespace {

struct LegendPeg {
  char letter;
  Point pen;   // before the class's offset is added
  bool steps;  // the P class has room for its one peg only
};

constexpr int kPegSpacing = 10;

constexpr LegendPeg kLegendPegs[] = {
    {'C', {14, 16}, true}, {'B', {18, 44}, true},   {'S', {21, 70}, true},
    {'D', {25, 94}, true}, {'P', {29, 117}, false},
};

}  // namespace

void draw_label(Screen& screen, Board board, char key) {
  for (const LabelPart& part : label_parts(board, key)) {
    if (part.mark == LabelMark::point) {
      screen.plot_point(part.from.x, part.from.y);
    } else {
      screen.draw_line(part.from.x, part.from.y, part.to.x, part.to.y);
    }
  }
}

void draw_board_labels(Screen& screen, Board board) {
  screen.set_colour(kLightCyan);
  for (char key = '0'; key <= '9'; ++key) {
    draw_label(screen, board, key);
  }
  for (char key = 'A'; key <= 'J'; ++key) {
    draw_label(screen, board, key);
  }
}

void add_hit_peg(Screen& screen, GameState& state, char ship_letter) {
  const int ship_class = ship_class_index(ship_letter);
  const LegendPeg* found = nullptr;
  for (const LegendPeg& candidate : kLegendPegs) {
    if (candidate.letter == ship_letter) {
      found = &candidate;
    }
  }
  if (found == nullptr || ship_class < 0) {
    throw ProgramError(kIllegalFunction, std::string("NO SHIP CLASS ") + ship_letter);
  }
  const LegendPeg& peg = *found;
  int offset = 0;
  if (peg.steps) {
    offset = state.peg_offsets[ship_class];
    // A ship shows as many pegs as it has squares; a side that answers more hits on it than
    // that (only a lying or broken one can) draws nothing past its row.
    if (offset >= kPegSpacing * kShipClasses[static_cast<std::size_t>(ship_class)].length) {
      return;
    }
    state.peg_offsets[ship_class] = offset + kPegSpacing;
  }
  screen.set_colour(kRed);
  screen.draw_shape(peg.pen.x + offset, peg.pen.y, kPegStrokes);
}

}  // namespace vesk
