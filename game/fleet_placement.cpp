/*
 * Takes the player through placing the five ships in class order. For each class it outlines the
 * legend entry, reads two keys, and turns them into a start square and a direction for
 * place_one_ship. The counter state.ship_being_placed drives the loop: a refused ship steps it
 * back, so the same class is asked for again. The grid is written only after every square of the
 * ship has been found free.
 */
#include "game/fleet_placement.h"

#include "display/glyphs.h"
#include "display/palette.h"
#include "game/board_labels.h"
#include "game/game_keys.h"
#include "game/ship_data.h"
#include "game/ship_pictures.h"

namespace vesk {
namespace {

struct HighlightBox {
  int x;
  int y;
  std::string_view strokes;
};

// Each path returns to its start, so drawing it again in black removes the box. The first covers x
// 0 to 67 and y 10 to 33.
constexpr HighlightBox kHighlightBoxes[5] = {
    {0, 10, "R67 D23 L67 U23"}, {3, 37, "R57 D22 L57 U22"},  {4, 62, "R53 D22 L53 U22"},
    {4, 88, "R53 D21 L53 U21"}, {7, 112, "R41 D20 L41 U20"},
};

// The last allowed start row (down a column) and column (along a row) of C, B, S, D.
constexpr std::string_view kLastStartRow = "FGHI";
// A carrier of 5 squares may start no later than column 5, filling 5 to 9. The one-square P fits
// anywhere and has no entry, hence the `ship_class < 4` test below.
constexpr std::string_view kLastStartColumn = "5678";

void draw_highlight_box(Screen& screen, int ship_class, int colour) {
  const HighlightBox& box = kHighlightBoxes[ship_class];
  screen.set_colour(colour);
  screen.draw_shape(box.x, box.y, box.strokes);
}

void draw_caption(Screen& screen, int colour) {
  screen.set_colour(colour);
  struct Letter {
    int x;
    int y;
    char character;
  };
  // "PLACE" in the 9-row capitals, placed by pen points, then three points.
  for (const Letter& letter : {Letter{11, 8, 'P'}, Letter{19, 8, 'L'}, Letter{27, 8, 'A'},
                               Letter{44, 7, 'C'}, Letter{53, 8, 'E'}}) {
    screen.draw_shape(letter.x, letter.y,
                      find_glyph(GlyphFamily::capitals_9, letter.character).strokes);
  }
  for (int x : {56, 59, 62}) {
    screen.plot_point(x, 8);
  }
}

}  // namespace

bool accepts_second_key(int ship_class, const std::string& first, const std::string& second) {
  // ":" follows "9" and "@" comes just before "A" in the character codes, so one comparison tells
  // the two kinds of key apart.
  const bool digit_first = first < ":";
  if (digit_first ? second < ":" : second > "@") {
    return false;  // both keys of one kind
  }
  if (ship_class < 4) {
    const std::string bound(1,
                            digit_first ? kLastStartRow[ship_class] : kLastStartColumn[ship_class]);
    if (second > bound) {
      return false;
    }
  }
  // Still needed after the bounds: for P a "K" gets this far, and so does the "" of an idle poll
  // after a row letter.
  return is_column_digit(second) || is_row_letter(second);
}

// The start must already keep the whole ship on the board, as accepts_second_key ensures; only
// overlap is tested here.
bool place_one_ship(Screen& screen, GameState& state, int ship_class, int start, bool along_row) {
  PlacedShip& ship = state.ships[ship_class];
  const int length = kShipClasses[ship_class].length;
  const int step = along_row ? 1 : 10;
  // Down a column is the default and is restored after an overlap, so only the other direction has
  // to be set.
  if (along_row) {
    ship.orientation = ShipOrientation::along_a_row;
  }
  for (int part = 0; part < length; ++part) {
    if (state.player_grid[start + step * part] != kOpenWater) {
      // Cancels the increment at the top of place_player_fleet's loop, which then offers this
      // class again.
      --state.ship_being_placed;
      ship.orientation = ShipOrientation::down_a_column;
      return false;
    }
  }
  for (int part = 0; part < length; ++part) {
    state.player_grid[start + step * part] = static_cast<CellCode>(kShipClasses[ship_class].letter);
  }
  // Down a column the drawing key is the lowest square: a submarine from 24 fills 24, 34 and 44
  // and keeps 44. The picture table is still looked up by the start square.
  ship.drawing_key_square = along_row ? start : start + 10 * (length - 1);
  const auto& table = state.picture_tables[ship_table_number(ship_class, along_row)];
  ship.numbers = picture_numbers(table[start], along_row);
  draw_ship_picture(screen, state, ship_class);
  return true;
}

bool place_player_fleet(Machine& machine, GameState& state) {
  Screen& screen = machine.screen;
  draw_caption(screen, kMagenta);
  state.ship_being_placed = 0;
  for (;;) {
    ++state.ship_being_placed;
    if (state.ship_being_placed == 7) {
      return true;
    }
    // Counts 1 to 5 are the ships; 6 wipes the last box and the caption, and 7 ends the loop.
    if (state.ship_being_placed == 6) {
      draw_highlight_box(screen, 4, kBlack);
      draw_caption(screen, kBlack);
      continue;
    }
    const int ship_class = state.ship_being_placed - 1;
    if (ship_class > 0) {
      draw_highlight_box(screen, ship_class - 1, kBlack);
    }
    draw_highlight_box(screen, ship_class, kMagenta);

    const std::string first = read_move_key(
        machine, state, Board::fleet,
        [](const std::string& key) { return is_column_digit(key) || is_row_letter(key); });
    if (first.empty()) {
      return false;
    }
    const std::string second = read_move_key(
        machine, state, Board::fleet,
        [&](const std::string& key) { return accepts_second_key(ship_class, first, key); });
    if (second.empty()) {
      return false;
    }
    // "3" then "B" starts at square 13 and runs down; "B" then "3" starts at the same square and
    // runs along the row.
    if (is_column_digit(first)) {
      place_one_ship(screen, state, ship_class, 10 * (second[0] - 'A') + (first[0] - '0'), false);
    } else {
      place_one_ship(screen, state, ship_class, 10 * (first[0] - 'A') + (second[0] - '0'), true);
    }
    // Turns the two labels that read_move_key made red back to cyan, after a refused ship as well.
    draw_board_labels(screen, Board::fleet);
  }
}

}  // namespace vesk
