#pragma once
// The files of --web DIR, served over HTTP: never a file outside DIR. A request's path is
// decoded and refused if a segment is "..", then opened beneath DIR's descriptor so that no
// symbolic link can lead out of it (openat2 with RESOLVE_BENEATH; where the kernel lacks it,
// the resolved path must still lie in DIR). A file may have a gzipped sibling beside it
// (NAME.gz, made when the folder was installed), served instead to clients that take gzip;
// one older than its file is stale and ignored.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "meet/conditional_request.h"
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
  // The bytes to send: the file, or its gzipped sibling when `gzipped`.
  UniqueFd file;
  std::uint64_t size = 0;
  std::string content_type;
  FileStamp stamp;                    // of what `file` holds
  std::int64_t modified_seconds = 0;  // the file's own, gzipped or not
  bool gzipped = false;
  bool has_gzipped_sibling = false;  // so the answer depends on Accept-Encoding
};

class StaticFiles {
 public:
  // DIR opened, or nothing with the reason in `error`.
  static std::optional<StaticFiles> open(const std::string& folder, std::string& error);

  // The file a request target names: a folder gives its index.html. Its gzipped sibling
  // instead, when there is one and `take_gzip`.
  FoundFile find(std::string_view target, bool take_gzip = false) const;

 private:
  struct OpenedFile {
    UniqueFd file;
    struct stat facts;
  };

  StaticFiles(UniqueFd folder, std::string real_path)
      : folder_(std::move(folder)), real_path_(std::move(real_path)) {}

  // `path`'s gzipped sibling, if there is one as new as `file_facts` say the file is.
  std::optional<OpenedFile> gzipped_sibling(const std::string& path,
                                            const struct stat& file_facts) const;

  UniqueFd folder_;
  std::string real_path_;
};

}  // namespace vesk::meet
