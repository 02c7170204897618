#pragma once
// Counts by index, most of them zero, written as "index:count,index:count,..." ("-" for none)
// so that they travel between processes as one short word.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::meet_load {

std::string sparse_text(const std::vector<std::uint64_t>& counts);
// Adds what `text` holds to `counts`, growing it up to `index_limit` entries; false if the text
// is malformed or names an index beyond.
bool add_sparse(const std::string& text, std::size_t index_limit,
                std::vector<std::uint64_t>& counts);

}  // namespace vesk::meet_load
