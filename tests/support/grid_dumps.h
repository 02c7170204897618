#pragma once
// The 100-line grid dump, as the tests send it for the other side and expect it from the
// program: one line per square in index order, the cell's letter ("H" a hit ship square, "M" a
// miss), an empty line for open water.

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/scripted_peer.h"

namespace vesk::testing {

inline constexpr std::size_t kDumpLines = 100;

// The dump of a grid with nothing on it: 100 empty lines.
inline const std::vector<std::string> kEmptyDump(kDumpLines, "");

// A fleet's grid after the other side's shots: "H" where they hit a ship, "M" where they missed.
inline Fleet after_shots(Fleet fleet, const std::vector<int>& shots_received) {
  for (int square : shots_received) {
    fleet[square] = fleet[square] == 0 ? 'M' : 'H';
  }
  return fleet;
}

// The first `count` lines of a grid's dump, without their CRs.
inline std::vector<std::string> dump_lines(const Fleet& grid, std::size_t count = kDumpLines) {
  std::vector<std::string> lines;
  for (std::size_t square = 0; square < count; ++square) {
    lines.push_back(grid[square] == 0 ? std::string() : std::string(1, grid[square]));
  }
  return lines;
}

// A grid's dump as the bytes on the line: each line with its CR.
inline std::string dump_bytes(const Fleet& grid) {
  std::string bytes;
  for (const std::string& line : dump_lines(grid)) {
    bytes += line + "\r";
  }
  return bytes;
}

}  // namespace vesk::testing
