/*
 * Turns the port's byte stream into lines and items. Both readers draw on next_byte, which idles
 * the machine between polls, and both track line feeds only within one call. Text is gathered
 * until its end byte arrives or LineLost is thrown.
 */
#include "link/link_line.h"

namespace vesk {

void LinkLine::write(std::string_view text, bool line_end) {
  std::string bytes(text);
  if (line_end) {
    bytes += kCarriageReturn;
  }
  port_.write(bytes);
}

char LinkLine::next_byte() {
  for (;;) {
    if (port_.waiting() > 0) {
      const std::string byte = port_.take(1);
      if (!byte.empty()) {
        return byte.front();
      }
    }
    // Tested only when no byte could be taken, so text that arrived before the drop is still
    // delivered.
    if (port_.line_lost()) {
      throw LineLost{};
    }
    machine_.idle();
  }
}

std::string LinkLine::read_line() {
  std::string line;
  bool after_line_feed = false;
  for (;;) {
    const char byte = next_byte();
    if (byte == kCarriageReturn) {
      if (!after_line_feed) {
        return line;
      }
      after_line_feed = false;
      continue;
    }
    after_line_feed = byte == kLineFeed;
    if (line.size() < kItemLength) {
      line += byte;
    }
  }
}

std::string LinkLine::read_item() {
  std::string item;
  bool started = false;
  bool after_line_feed = false;
  for (;;) {
    const char byte = next_byte();
    if (byte == kLineFeed) {
      after_line_feed = true;
      continue;
    }
    // For example, "A", LF, CR, "B", CR gives the single item "AB".
    if (byte == kCarriageReturn && after_line_feed) {
      after_line_feed = false;
      continue;
    }
    after_line_feed = false;
    if (byte == kCarriageReturn || byte == ',') {
      return item;
    }
    if (!started && byte == ' ') {
      continue;
    }
    started = true;
    // Bytes beyond the limit are still consumed, or they would turn up as the next item.
    if (item.size() < kItemLength) {
      item += byte;
    }
  }
}

}  // namespace vesk
