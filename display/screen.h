#pragma once
// The two screens as plain data, and every drawing operation the programs use on them.
// Nothing here knows how the screen is shown: a platform presents it.

#include <array>
#include <cstdint>
#include <string_view>

namespace vesk {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

enum class ScreenMode { text = 0, graphics = 7 };

// Rounds a single-precision coordinate to the nearest integer, halves to the even neighbour.
int round_half_even(float value);

// A coordinate as the programs pass it: a 16-bit integer, or a single-precision number that is
// rounded when the point is used. Doubles are narrowed to single precision first.
struct Coordinate {
  Coordinate(int integer) : value(integer) {}                   // NOLINT: implicit on purpose
  Coordinate(float number) : value(round_half_even(number)) {}  // NOLINT
  Coordinate(double number) : Coordinate(static_cast<float>(number)) {}  // NOLINT
  int value;
};

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// One character cell of the text screen. A foreground of 16 + n shows colour n blinking.
struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool operator==(const TextCell&) const = default;
};

class Screen {
 public:
  using Pixels = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;
  using TextCells = std::array<TextCell, kTextColumns * kTextRows>;

  // Switching mode clears the screen. The platform's part of the switch (opening a window, the
  // graphics probe) is the Machine's; this is the data's part.
  void set_mode(ScreenMode mode);
  void set_text_width(int columns);
  void set_colour(int foreground);
  void set_colour(int foreground, int background);
  void set_colour(int foreground, int background, int border);
  void clear_screen();

  // Text screen; rows and columns are 1-based.
  void locate(int row, int column);
  void print_text(std::string_view text, bool newline);
  // A number as the programs print it: a leading blank for the sign, a trailing blank.
  void print_number(double value, bool newline);

  // Graphics screen. All use the current foreground colour; off-screen pixels are clipped.
  void plot_point(Coordinate x, Coordinate y);
  void draw_strokes(std::string_view strokes);
  void draw_line(Coordinate x1, Coordinate y1, Coordinate x2, Coordinate y2);
  void paint_area(Coordinate x, Coordinate y);
  void draw_ring(Coordinate x, Coordinate y, float radius);
  // The pattern by which every glyph and stroke picture is put on the screen:
  // plot the start point, then run the strokes from it.
  void draw_shape(Coordinate x, Coordinate y, std::string_view strokes);

  ScreenMode mode() const { return mode_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  Point pen() const { return pen_; }
  Point text_cursor() const { return {cursor_column_, cursor_row_}; }  // 1-based
  std::uint8_t pixel(int x, int y) const;
  const Pixels& pixels() const { return pixels_; }
  const TextCell& cell(int row, int column) const;  // 1-based
  const TextCells& cells() const { return cells_; }
  // Grows with every change, so a presenter can tell whether there is anything new to show.
  std::uint64_t change_count() const { return change_count_; }

 private:
  void set_pixel(int x, int y);
  void put_character(std::uint8_t character);
  void new_line();

  ScreenMode mode_ = ScreenMode::text;
  int foreground_ = 7;
  int background_ = 0;
  Point pen_{};
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  Pixels pixels_{};
  TextCells cells_{};
  std::uint64_t change_count_ = 0;
};

}  // namespace vesk
