#include "bench/meet_load/sparse_counts.h"

#include <algorithm>
#include <sstream>

namespace vesk::meet_load {

std::string sparse_text(const std::vector<std::uint64_t>& counts) {
  std::ostringstream out;
  bool first = true;
  for (std::size_t index = 0; index < counts.size(); ++index) {
    if (counts[index] != 0) {
      out << (first ? "" : ",") << index << ':' << counts[index];
      first = false;
    }
  }
  return first ? "-" : out.str();
}

bool add_sparse(const std::string& text, std::size_t index_limit,
                std::vector<std::uint64_t>& counts) {
  if (text == "-") {
    return true;
  }
  std::istringstream in(text);
  for (;;) {
    std::size_t index = 0;
    std::uint64_t count = 0;
    char colon = 0;
    if (!(in >> index >> colon >> count) || colon != ':' || index >= index_limit) {
      return false;
    }
    counts.resize(std::max(counts.size(), index + 1));
    counts[index] += count;
    char comma = 0;
    if (!(in >> comma)) {
      return in.eof();
    }
    if (comma != ',') {
      return false;
    }
  }
}

}  // namespace vesk::meet_load
