#pragma once
// The line the caller types at "ENTER PHONE NUMBER: ": printable keys echoed from the cursor
// on, Backspace takes the last one back, Enter ends the line, Esc abandons it.

#include <optional>
#include <string>

#include "display/machine.h"

namespace vesk {

// Room for a 253-character host name, a colon and a five-digit port.
inline constexpr std::size_t kPhoneNumberLength = 259;

// Reads the line, echoed in the current colour from the text cursor on (wrapping onto the
// rows below). Nothing on Esc.
std::optional<std::string> read_phone_number(Machine& machine);

// The last row an echo that starts at (row, column) reaches after `length` characters.
int last_echo_row(int row, int column, std::size_t length);

}  // namespace vesk
