#include "game/ship_data_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/ship_data.h"

namespace vesk {
namespace {

// The fleet board's lines as the battle screen draws them: row r lies between the horizontal
// lines kRowTop[r] and kRowTop[r + 1] (row J ends at the panel's edge, y = 180).
constexpr int kRowTop[11] = {110, 116, 122, 128, 134, 140, 147, 154, 162, 170, 180};
constexpr int kPanelEdge = 180;

// Column line i runs from (102 + 11i, 106) to (38 + 25i, 179); column c lies between lines
// c and c + 1. Only ten are drawn: line 10 is the last column's unseen right edge.
double column_line_x(int line, double y) {
  const double top = 102 + 11 * line;
  const double bottom = 38 + 25 * line;
  return top + (bottom - top) * (y - 106) / 73;
}

double column_middle_x(int column, double y) {
  return (column_line_x(column, y) + column_line_x(column + 1, y)) / 2;
}

float whole(double value) {
  return static_cast<float>(std::lround(value));
}

// Down a column the picture's far end sits just below the first row's top line, between the
// column's edges; its near end y2 lies at the last square's point, so that the deck covers
// every point and the bow band below it ends before the next row is half covered.
PictureNumbers down_column(int ship_class, int row, int column) {
  const int last_row = row + kShipClasses[ship_class].length - 1;
  const int last_y = fleet_board_point(last_row, 0).y;
  int y1 = kRowTop[row] + 1;
  int y2 = 0;
  if (ship_class == kCarrier || ship_class == kSubmarine) {
    y2 = std::min(last_y, kPanelEdge - 6);  // the band is 5 rows deep below y2
  } else {
    y2 = std::min(last_y - 1, kPanelEdge - 8);  // 2 more rows of deck, then the band
  }
  if (ship_class == kPtBoat) {
    y1 = y2 - 4;  // short, so that its slant stays small enough for its paint seed
  }
  if (ship_class == kCarrier && (y2 - y1) % 2 != 0) {
    // The island and its seeds are placed at y1 + h / 2: an even h keeps them on whole pixels.
    ++y1;
  }
  const double shift = column_middle_x(column, y1) - column_middle_x(column, y2);
  double s = std::round(shift);
  if (ship_class == kCarrier) {
    // Likewise across: the island is drawn from x1 − s / 2.
    s = 2 * std::round(shift / 2);
  }
  PictureNumbers numbers;
  numbers.x1 = whole(column_line_x(column, y1));
  numbers.y1 = static_cast<float>(y1);
  numbers.x2 = whole(column_line_x(column + 1, y1));
  numbers.y2 = static_cast<float>(y2);
  numbers.s = static_cast<float>(s);
  return numbers;
}

// Along a row the picture's ends lie a little beyond the first and last squares' points and
// its base line near their y; it is as tall as the row allows, so it grows towards the viewer.
PictureNumbers along_row(int ship_class, int row, int column) {
  const int last_column = column + kShipClasses[ship_class].length - 1;
  const ScreenPoint first = fleet_board_point(row, column);
  const ScreenPoint last = fleet_board_point(row, last_column);
  const int top = kRowTop[row];
  const double cell_width = column_line_x(column + 1, first.y) - column_line_x(column, first.y);
  const double reach = std::round(cell_width * 0.4);
  int y1 = 0;
  int h = 0;
  if (ship_class == kCarrier) {
    // Island on top of the deck: y1 − h / 2 − 3 reaches 4 above the row's top line.
    y1 = first.y + 1;
    h = 2 * (y1 - top + 1);
  } else if (ship_class == kSubmarine) {
    // Hull 6 high with a tower of 5 above it, reaching 4 above the row; y2 is not used.
    y1 = top + 7;
  } else {
    // The hull's paint seeds need h of 11 or more; the bottom h / 3 below y1 stays on the board.
    y1 = std::min(first.y, kPanelEdge - 6);
    h = std::min(12 + (row * 6) / 9, 3 * (kPanelEdge - 1 - y1));
  }
  PictureNumbers numbers;
  numbers.x1 = whole(first.x - reach);
  numbers.y1 = static_cast<float>(y1);
  numbers.x2 = whole(last.x + reach);
  numbers.y2 = static_cast<float>(y1 + h);
  return numbers;
}

std::string number_text(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

PictureNumbers generated_picture_numbers(int ship_class, bool along_row_form, int start_square) {
  const int row = square_row(start_square);
  const int column = square_column(start_square);
  return along_row_form ? along_row(ship_class, row, column) : down_column(ship_class, row, column);
}

std::string generate_ship_data() {
  std::string text;
  for (int table = 0; table < kShipPictureTables; ++table) {
    const int ship_class = table / 2;
    const bool along_row_form = table % 2 == 1;
    for (int square : ship_table_start_squares(table)) {
      const PictureNumbers numbers = generated_picture_numbers(ship_class, along_row_form, square);
      text += number_text(numbers.x1) + ' ' + number_text(numbers.y1) + ' ' +
              number_text(numbers.x2) + ' ' + number_text(numbers.y2);
      if (!along_row_form) {
        text += ' ' + number_text(numbers.s);
      }
      text += "\r\n";
    }
  }
  return text;
}

}  // namespace vesk
