/*
 * Keeps a graphics picture and a grid of text cells in memory and draws into them with the current
 * colours. Text moves a 1-based cursor; points, lines, strokes, fills and rings move a separate
 * pen, from which strokes start. The pen may lie outside the picture, since set_pixel drops what
 * falls there. Drawing operations add to change_count_ at their end, while new_line, put_character
 * and set_pixel leave that to the methods calling them.
 */
#include "display/screen.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "display/errors.h"

namespace vesk {
namespace {

// A count is a 16-bit number, as coordinates are; a longer move is no move the screen can make.
constexpr int kLargestStrokeCount = 32767;

}  // namespace

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int round_half_even(float value) {
  return static_cast<int>(std::nearbyint(value));
}

// Clears both pixels and cells whichever mode is chosen, and puts the cursor and pen back to their
// starts. The chosen colours survive the switch.
void Screen::set_mode(ScreenMode mode) {
  mode_ = mode;
  pixels_.fill(0);
  cells_.fill(TextCell{' ', static_cast<std::uint8_t>(foreground_ & 31), 0});
  cursor_row_ = 1;
  cursor_column_ = 1;
  pen_ = {kScreenWidth / 2, kScreenHeight / 2};
  ++change_count_;
}

void Screen::set_text_width(int columns) {
  if (columns != kTextColumns) {
    throw ProgramError(kIllegalFunction, "TEXT WIDTH " + std::to_string(columns));
  }
}

// Affects later drawing only, so change_count_ stays as it is. Text cells keep the whole 0..31;
// pixels take the low four bits.
void Screen::set_colour(int foreground) {
  if (foreground < 0 || foreground > 31) {
    throw ProgramError(kIllegalFunction, "COLOUR " + std::to_string(foreground));
  }
  foreground_ = foreground;
}

void Screen::set_colour(int foreground, int background) {
  set_colour(foreground);
  if (background < 0 || background > 15) {
    throw ProgramError(kIllegalFunction, "COLOUR " + std::to_string(background));
  }
  background_ = background;
}

void Screen::set_colour(int foreground, int background, int /*border*/) {
  // The border of the text screen is the black surround of the presented picture.
  set_colour(foreground, background);
}

// Clears only what the current mode shows and, unlike set_mode, leaves the pen where it is.
void Screen::clear_screen() {
  if (mode_ == ScreenMode::graphics) {
    pixels_.fill(static_cast<std::uint8_t>(background_));
  } else {
    cells_.fill(TextCell{' ', static_cast<std::uint8_t>(foreground_),
                         static_cast<std::uint8_t>(background_)});
  }
  cursor_row_ = 1;
  cursor_column_ = 1;
  ++change_count_;
}

void Screen::locate(int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) {
    throw ProgramError(kIllegalFunction, "CURSOR POSITION");
  }
  cursor_row_ = row;
  cursor_column_ = column;
}

void Screen::new_line() {
  cursor_column_ = 1;
  if (cursor_row_ < kTextRows) {
    ++cursor_row_;
    return;
  }
  // Scroll the whole screen up by one row; the new bottom row takes the current colours.
  for (int index = 0; index < kTextColumns * (kTextRows - 1); ++index) {
    // Ascending order matters: each cell is copied up before its own place is overwritten from the
    // row below.
    cells_[index] = cells_[index + kTextColumns];
  }
  for (int column = 0; column < kTextColumns; ++column) {
    cells_[kTextColumns * (kTextRows - 1) + column] = TextCell{
        ' ', static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
  }
}

// The wrap waits for the next character: after the last column the cursor stands one past it, so
// filling the bottom row does not scroll by itself.
void Screen::put_character(std::uint8_t character) {
  if (cursor_column_ > kTextColumns) {
    new_line();
  }
  cells_[(cursor_row_ - 1) * kTextColumns + (cursor_column_ - 1)] = TextCell{
      character, static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
  ++cursor_column_;
}

void Screen::print_text(std::string_view text, bool newline) {
  for (char character : text) {
    if (character == '\r' || character == '\n') {
      new_line();
    } else {
      put_character(static_cast<std::uint8_t>(character));
    }
  }
  if (newline) {
    new_line();
  }
  ++change_count_;
}

// A space takes the place of a plus sign and another follows the number: 5 prints as " 5 " and
// -0.25 as "-.25 ".
void Screen::print_number(double value, bool newline) {
  std::string text = value < 0 ? "-" : " ";
  double magnitude = std::fabs(value);
  char digits[32];
  // Whole numbers below 1e15 print every digit; the rest get seven significant ones, so 3.14159265
  // becomes 3.141593.
  if (magnitude == std::floor(magnitude) && magnitude < 1e15) {
    std::snprintf(digits, sizeof digits, "%.0f", magnitude);
  } else {
    std::snprintf(digits, sizeof digits, "%.7g", magnitude);
  }
  std::string body = digits;
  if (body.size() > 1 && body[0] == '0' && body[1] == '.') {
    body.erase(0, 1);  // numbers below one are printed without the zero: " .5"
  }
  text += body;
  text += ' ';
  print_text(text, newline);
}

std::uint8_t Screen::pixel(int x, int y) const {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) {
    return 0;
  }
  return pixels_[y * kScreenWidth + x];
}

const TextCell& Screen::cell(int row, int column) const {
  return cells_.at((row - 1) * kTextColumns + (column - 1));
}

void Screen::set_pixel(int x, int y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) {
    return;
  }
  pixels_[y * kScreenWidth + x] = static_cast<std::uint8_t>(foreground_ & 15);
}

void Screen::plot_point(Coordinate x, Coordinate y) {
  set_pixel(x.value, y.value);
  pen_ = {x.value, y.value};
  ++change_count_;
}

// Bresenham's line, both ends included. From (0, 0) to (3, 1) error starts at 3 - 1 = 2 and the
// pixels are (0, 0), (1, 0), (2, 1), (3, 1).
void Screen::draw_line(Coordinate x1, Coordinate y1, Coordinate x2, Coordinate y2) {
  int x = x1.value;
  int y = y1.value;
  const int dx = std::abs(x2.value - x);
  const int dy = -std::abs(y2.value - y);
  const int step_x = x < x2.value ? 1 : -1;
  const int step_y = y < y2.value ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    set_pixel(x, y);
    if (x == x2.value && y == y2.value) {
      break;
    }
    // Taken before either test changes error, so that one pass can step on both axes.
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += step_x;
    }
    if (doubled <= dx) {
      error += dx;
      y += step_y;
    }
  }
  pen_ = {x2.value, y2.value};
  ++change_count_;
}

// Reads a letter and an optional count at a time. Spaces may stand between commands but not before
// the digits: "U 5" is U by one unit, then 5 as an unknown command.
void Screen::draw_strokes(std::string_view strokes) {
  std::size_t position = 0;
  while (position < strokes.size()) {
    const char command = strokes[position++];
    if (command == ' ') {
      continue;
    }
    int count = 0;
    bool has_count = false;
    while (position < strokes.size() && strokes[position] >= '0' && strokes[position] <= '9') {
      count = count * 10 + (strokes[position++] - '0');
      has_count = true;
      // Checked after each digit, so count is refused long before it could overflow an int.
      if (count > kLargestStrokeCount) {
        throw ProgramError(kIllegalFunction, "STROKE COUNT OVER 32767");
      }
    }
    if (!has_count) {
      count = 1;
    }
    int step_x = 0;
    int step_y = 0;
    switch (command) {
      case 'U':
        step_y = -1;
        break;
      case 'D':
        step_y = 1;
        break;
      case 'L':
        step_x = -1;
        break;
      case 'R':
        step_x = 1;
        break;
      case 'E':
        step_x = 1;
        step_y = -1;
        break;
      case 'F':
        step_x = 1;
        step_y = 1;
        break;
      case 'G':
        step_x = -1;
        step_y = 1;
        break;
      case 'H':
        step_x = -1;
        step_y = -1;
        break;
      default:
        throw ProgramError(kIllegalFunction, std::string("STROKE COMMAND ") + command);
    }
    const Point from = pen_;
    // Starts at 0 so that the pen's own pixel is drawn too: R3 from x = 10 sets 10 to 13 and
    // leaves the pen at 13.
    for (int unit = 0; unit <= count; ++unit) {
      set_pixel(from.x + step_x * unit, from.y + step_y * unit);
    }
    pen_ = {from.x + step_x * count, from.y + step_y * count};
  }
  ++change_count_;
}

void Screen::draw_shape(Coordinate x, Coordinate y, std::string_view strokes) {
  plot_point(x, y);
  draw_strokes(strokes);
}

// Spreads sideways, up and down over every colour but the foreground's, which alone forms the
// border. The pen moves even when the start is outside the picture or already has that colour and
// nothing is filled.
void Screen::paint_area(Coordinate x, Coordinate y) {
  const auto colour = static_cast<std::uint8_t>(foreground_ & 15);
  const int start_x = x.value;
  const int start_y = y.value;
  pen_ = {start_x, start_y};
  if (start_x < 0 || start_x >= kScreenWidth || start_y < 0 || start_y >= kScreenHeight ||
      pixel(start_x, start_y) == colour) {
    return;
  }
  // Scanline fill: fill a run, then queue one seed per run of unfilled pixels above and below.
  std::vector<Point> seeds{{start_x, start_y}};
  auto open = [&](int px, int py) { return pixels_[py * kScreenWidth + px] != colour; };
  while (!seeds.empty()) {
    const Point seed = seeds.back();
    seeds.pop_back();
    // An earlier run may have filled this seed since it was queued. Filled pixels never count as
    // open again, so the loop ends.
    if (!open(seed.x, seed.y)) {
      continue;
    }
    int left = seed.x;
    while (left > 0 && open(left - 1, seed.y)) {
      --left;
    }
    int right = seed.x;
    while (right < kScreenWidth - 1 && open(right + 1, seed.y)) {
      ++right;
    }
    for (int px = left; px <= right; ++px) {
      pixels_[seed.y * kScreenWidth + px] = colour;
    }
    for (int neighbour_y : {seed.y - 1, seed.y + 1}) {
      if (neighbour_y < 0 || neighbour_y >= kScreenHeight) {
        continue;
      }
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        const bool is_open = open(px, neighbour_y);
        if (is_open && !in_run) {
          seeds.push_back({px, neighbour_y});
        }
        in_run = is_open;
      }
    }
  }
  ++change_count_;
}

// Sweeps by column and then by row, since either sweep alone leaves gaps where the curve runs
// along its axis. With radius 10 the vertical radius is 8.36; column offset 6 gives 8.36 * 0.8 =
// 6.69, so the pixels lie 7 rows above and below the centre.
void Screen::draw_ring(Coordinate x, Coordinate y, float radius) {
  // An ellipse outline with the screen's aspect: vertical radius = radius * 214 / 256.
  const float horizontal = radius;
  const float vertical = radius * 214.0F / 256.0F;
  const int centre_x = x.value;
  const int centre_y = y.value;
  const int reach_x = static_cast<int>(std::floor(horizontal));
  const int reach_y = static_cast<int>(std::floor(vertical + 0.5F));
  for (int dx = -reach_x; dx <= reach_x; ++dx) {
    const float ratio = static_cast<float>(dx) / horizontal;
    const int dy = round_half_even(vertical * std::sqrt(std::max(0.0F, 1.0F - ratio * ratio)));
    set_pixel(centre_x + dx, centre_y - dy);
    set_pixel(centre_x + dx, centre_y + dy);
  }
  for (int dy = -reach_y; dy <= reach_y; ++dy) {
    const float ratio = static_cast<float>(dy) / vertical;
    // reach_y is rounded to the nearest and can pass the true radius: radius 100 gives 83.59 and a
    // reach of 84, a row the ellipse does not touch.
    if (ratio > 1.0F || ratio < -1.0F) {
      continue;
    }
    const int dx = round_half_even(horizontal * std::sqrt(std::max(0.0F, 1.0F - ratio * ratio)));
    set_pixel(centre_x - dx, centre_y + dy);
    set_pixel(centre_x + dx, centre_y + dy);
  }
  pen_ = {centre_x, centre_y};
  ++change_count_;
}

}  // namespace vesk
