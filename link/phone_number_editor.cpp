/*
 * Polls for keys and keeps the typed line and its echo in step. Each echo position is worked out
 * from the starting cursor and the line's length, so Backspace also works across wrapped rows.
 */
#include "link/phone_number_editor.h"

#include "display/screen.h"

namespace vesk {
namespace {

constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr char kEscape = 27;

// The text screen position of character `index` of an echo that starts at (row, column).
void locate_echo(Screen& screen, int row, int column, std::size_t index) {
  // Zero-based from column 1: with 80 columns, index 36 from column 45 gives 80, the next row's
  // column 1.
  const auto offset = static_cast<int>(index) + column - 1;
  screen.locate(row + offset / kTextColumns, offset % kTextColumns + 1);
}

}  // namespace

int last_echo_row(int row, int column, std::size_t length) {
  const auto offset = static_cast<int>(length) + column - 1;
  // Uses the last character, not the cursor after it: 36 characters from column 45 still end on
  // the first row.
  return row + (length == 0 ? 0 : (offset - 1) / kTextColumns);
}

std::optional<std::string> read_phone_number(Machine& machine) {
  Screen& screen = machine.screen;
  const int row = screen.text_cursor().y;
  const int column = screen.text_cursor().x;
  std::string line;
  for (;;) {
    const std::string key = machine.read_key();
    if (key.size() != 1) {
      continue;  // no key, or a key that is not a character
    }
    const char character = key.front();
    if (character == kEnter) {
      return line;
    }
    if (character == kEscape) {
      return std::nullopt;
    }
    if (character == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        // The line is already shorter, so its size is the index of the removed character.
        locate_echo(screen, row, column, line.size());
        screen.print_text(" ", false);
        locate_echo(screen, row, column, line.size());
      }
      continue;
    }
    const auto code = static_cast<unsigned char>(character);
    if (code < 32 || code > 126 || line.size() >= kPhoneNumberLength) {
      continue;
    }
    locate_echo(screen, row, column, line.size());
    screen.print_text(key, false);
    line += character;
  }
}

}  // namespace vesk
