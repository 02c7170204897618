// The path a request target names in the meeting service's web folder. Input: the target of
// an HTTP request.
//
// Always: a path found is relative, has no empty, "." or ".." segment, no NUL and no
// backslash, so that it cannot name anything outside the folder before the file system is
// even asked; a target holding a ".." segment (encoded or not) is never found.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "meet/static_files.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view target = vesk::fuzzing::input_text(data, size);
  const vesk::meet::RelativePath path = vesk::meet::relative_path_of(target);
  if (path.status != vesk::meet::FileStatus::kFound) {
    VESK_FUZZ_CHECK(path.path.empty());
    return 0;
  }
  const std::string& found = path.path;
  VESK_FUZZ_CHECK(!found.empty() && found.front() != '/' && found.back() != '/');
  VESK_FUZZ_CHECK(found.find('\0') == std::string::npos);
  VESK_FUZZ_CHECK(found.find('\\') == std::string::npos);
  std::size_t start = 0;
  while (start <= found.size()) {
    const std::size_t slash = std::min(found.find('/', start), found.size());
    const std::string_view segment = std::string_view(found).substr(start, slash - start);
    VESK_FUZZ_CHECK(!segment.empty() && segment != "." && segment != "..");
    start = slash + 1;
  }
  VESK_FUZZ_CHECK(target.substr(0, target.find_first_of("?#")).find("/../") ==
                  std::string_view::npos);
  return 0;
}
