#pragma once
// The messages two sides exchange over the line, and the rules by which they are written and
// read: each message is one text and its own CR; texts are compared whole, never upper-cased.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "game/game_state.h"
#include "link/link_line.h"

namespace vesk {

inline constexpr std::string_view kPlayMessage = "PLAY";
inline constexpr std::string_view kMissAnswer = "M";
inline constexpr std::string_view kQuitMessage = "Q";
inline constexpr std::string_view kAgainMessage = "AGAIN";
inline constexpr std::string_view kModemReset = "AT Z";
inline constexpr int kGridDumpLines = 100;

// The text and its CR.
void write_message(LinkLine& line, std::string_view text);
// Reads items until one is not empty; the empty ones are dropped.
std::string read_non_empty_message(LinkLine& line);
// Reads items until one is exactly `word`; every other text is dropped. Each text read is the
// `last_read` one.
void wait_for_word(LinkLine& line, std::string_view word, std::string& last_read);

// The shot at square 0..99 as it travels: a blank, the digits, a blank (" 34 ").
std::string shot_text(int square);
// The square a shot message names: the number it begins with after its blanks (0 when it
// does not begin with one), rounded to the nearest whole number, halves to the even one. It
// may lie anywhere, infinitely far included; the caller checks the range.
double shot_square_value(std::string_view text);

// A cell as a dump line holds it: "" for water never fired at, else its code's character.
std::string cell_text(CellCode cell);
// A dump line as a cell: "" is water never fired at, one character is that code; a longer
// text, which no side sends, is kept as water too.
CellCode cell_code(std::string_view text);

// The grid dump: one message per square 0..99 of the own grid, in index order.
void write_grid_dump(LinkLine& line, const std::array<CellCode, 110>& own_grid);
// Reads exactly 100 messages, empty ones included, into the enemy grid's squares 0..99 in
// order; `each_square` is told the index of each square as soon as it is read.
void read_grid_dump(LinkLine& line, std::array<CellCode, 100>& enemy_grid,
                    const std::function<void(int square)>& each_square);

}  // namespace vesk
