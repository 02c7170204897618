#pragma once
// The forty board labels as data: each a list of single points and straight lines, in the
// order they are drawn, in absolute screen pixels.

#include <span>

#include "display/screen.h"
#include "game/board_labels.h"

namespace vesk {

enum class LabelMark { point, line };

struct LabelPart {
  LabelMark mark = LabelMark::point;
  Point from;
  Point to;  // the line's second end; a point's `to` equals `from`
};

// The parts of the board's label for the key "0".."9" or "A".."J"; empty for any other key.
std::span<const LabelPart> label_parts(Board board, char key);

}  // namespace vesk
