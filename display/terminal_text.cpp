/*
 * Turns the screen into lines of UTF-8, row by row. A first pass over a row finds its last visible
 * character; a second converts the cells up to there and adds a colour code only where the colour
 * changes. A coloured line is reset before its newline, so no colour runs into the next row.
 */
#include "display/terminal_text.h"

#include <array>

#include "display/code_page_437.h"

namespace vesk {
namespace {

constexpr int kPlainColour = 7;

// ANSI numbers its eight colours red-first where the PC counts blue-first.
constexpr std::array<int, 8> kAnsiColourOf = {0, 4, 2, 6, 1, 5, 3, 7};

std::string colour_code(int colour) {
  if (colour == kPlainColour || colour == 0) {
    return "\x1b[0m";  // light grey is the terminal's own; black would not be seen
  }
  // Colours from 8 up take the bright codes: 14 has the low bits 6, which map to 3, and gives 93.
  const int base = colour >= 8 ? 90 : 30;
  return "\x1b[" + std::to_string(base + kAnsiColourOf[static_cast<std::size_t>(colour & 7)]) + "m";
}

}  // namespace

std::string terminal_text(const Screen& screen, bool colour) {
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) {
    int last = 0;
    for (int column = 1; column <= kTextColumns; ++column) {
      const std::uint8_t character = screen.cell(row, column).character;
      if (character != ' ' && character != 0 && character != 0xFF) {
        last = column;
      }
    }
    if (last == 0) {
      continue;
    }
    int current = kPlainColour;
    std::string line;
    for (int column = 1; column <= last; ++column) {
      const TextCell& cell = screen.cell(row, column);
      const int shown = cell.foreground & 15;
      const bool blank = cell.character == ' ' || cell.character == 0;
      // Blanks keep the current colour, since their foreground does not show. Black after plain
      // text needs no code, because both are written as the reset.
      if (colour && !blank && shown != current && !(shown == 0 && current == kPlainColour)) {
        line += colour_code(shown);
        current = shown == 0 ? kPlainColour : shown;
      }
      line += cp437_to_utf8(std::string(1, static_cast<char>(cell.character)));
    }
    if (colour && current != kPlainColour) {
      line += colour_code(kPlainColour);
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace vesk
