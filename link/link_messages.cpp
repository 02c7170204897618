/*
 * Converts shots, answers and grid cells to texts and back, with LinkLine carrying them. Reading
 * goes by items, so a comma ends a message just as a CR does. Dump lines carry no square number:
 * position alone tells the square, so both sides must keep the same order and count.
 */
#include "link/link_messages.h"

#include <cmath>

#include "game/number_value.h"

namespace vesk {

void write_message(LinkLine& line, std::string_view text) {
  line.write(text, true);
}

std::string read_non_empty_message(LinkLine& line) {
  for (;;) {
    std::string text = line.read_item();
    if (!text.empty()) {
      return text;
    }
  }
}

void wait_for_word(LinkLine& line, std::string_view word, std::string& last_read) {
  do {
    last_read = line.read_item();
  } while (last_read != word);
}

std::string shot_text(int square) {
  // Appended, not " " + text: GCC 12 at -O3 warns falsely (-Wrestrict) on the short literal.
  std::string text = " ";
  text += std::to_string(square);
  text += ' ';
  return text;
}

double shot_square_value(std::string_view text) {
  // The default rounding mode takes halves to the even neighbour: 99.5 is 100, 98.5 is 98.
  return std::nearbyint(leading_number(text));
}

std::string cell_text(CellCode cell) {
  if (cell == kOpenWater) {
    return {};
  }
  return std::string(1, static_cast<char>(cell));
}

CellCode cell_code(std::string_view text) {
  // A single character is taken over without checking that it is a known code.
  if (text.size() != 1) {
    return kOpenWater;
  }
  return static_cast<CellCode>(text.front());
}

void write_grid_dump(LinkLine& line, const std::array<CellCode, 110>& own_grid) {
  for (int square = 0; square < kGridDumpLines; ++square) {
    // Open water still sends a bare CR, which holds its place in the count.
    write_message(line, cell_text(own_grid[square]));
  }
}

void read_grid_dump(LinkLine& line, std::array<CellCode, 100>& enemy_grid,
                    const std::function<void(int square)>& each_square) {
  for (int square = 0; square < kGridDumpLines; ++square) {
    // Uses read_item because an empty text is a water square here; skipping it would shift every
    // later square.
    enemy_grid[square] = cell_code(line.read_item());
    each_square(square);
  }
}

}  // namespace vesk
