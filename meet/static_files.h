#pragma once
// The files of --web DIR, served over HTTP: never a file outside DIR. A request's path is
// decoded and refused if a segment is "..", then opened beneath DIR's descriptor so that no
// symbolic link can lead out of it (openat2 with RESOLVE_BENEATH; where the kernel lacks it,
// the resolved path must still lie in DIR).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "meet/unique_fd.h"

namespace vesk::meet {

enum class FileStatus { kFound, kBadRequest, kForbidden, kNotFound };

// A request target's path below DIR (its index.html for DIR itself), or why it names none.
struct RelativePath {
  FileStatus status = FileStatus::kNotFound;
  std::string path;
};
RelativePath relative_path_of(std::string_view target);

// The Content-Type for a file name.
std::string_view content_type_for(std::string_view path);

struct FoundFile {
  FileStatus status = FileStatus::kNotFound;
  UniqueFd file;
  std::uint64_t size = 0;
  std::string content_type;
};

class StaticFiles {
 public:
  // DIR opened, or nothing with the reason in `error`.
  static std::optional<StaticFiles> open(const std::string& folder, std::string& error);

  // The file a request target names: a folder gives its index.html.
  FoundFile find(std::string_view target) const;

 private:
  StaticFiles(UniqueFd folder, std::string real_path)
      : folder_(std::move(folder)), real_path_(std::move(real_path)) {}

  UniqueFd folder_;
  std::string real_path_;
};

}  // namespace vesk::meet
