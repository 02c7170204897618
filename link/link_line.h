#pragma once
// The port operations of the two-player program's flows: write a text with or without the
// line end, count and take waiting bytes, read one line, read one item. Reads wait as long as
// it takes, through the machine's idle, so the window stays alive and virtual time moves;
// once the carrier has dropped and the bytes before it are read, they throw LineLost.

#include <cstddef>
#include <string>
#include <string_view>

#include "display/link_port.h"
#include "display/machine.h"

namespace vesk {

inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';
// What an item keeps; the rest of a longer one is read and dropped.
inline constexpr std::size_t kItemLength = 255;

class LinkLine {
 public:
  LinkLine(Machine& machine, LinkPort& port) : machine_(machine), port_(port) {}

  // The text as it is, then a CR when `line_end`.
  void write(std::string_view text, bool line_end);
  std::size_t waiting() { return port_.waiting(); }
  std::string take(std::size_t count) { return port_.take(count); }

  // Every byte up to the next CR, which is consumed and not kept; a CR directly after a line
  // feed does not end the line and is dropped.
  std::string read_line();
  // Blanks at the start skipped; the text up to the next CR or comma, which is consumed and
  // not kept. Line feeds are dropped wherever they occur, and a CR directly after one does not
  // end the text.
  std::string read_item();

  LinkPort& port() { return port_; }

 private:
  // The next byte, waiting for it as long as it takes.
  char next_byte();

  Machine& machine_;
  LinkPort& port_;
};

}  // namespace vesk
