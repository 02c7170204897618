/*
 * Turns the target of an HTTP request into an open file beneath one folder, with the size, type
 * and stamp a reply needs. The target is first cleaned into a relative path by text alone; that
 * path is then opened relative to the folder's descriptor, and what it is gets judged from the
 * opened descriptor rather than by a second look at the name. A gzipped sibling goes through the
 * same opening step. The open functions report failure through errno, which must be read before
 * another call changes it.
 */
#include "meet/static_files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vesk::meet {
namespace {

// O_NOCTTY keeps a terminal device from becoming the process's controlling terminal, and O_CLOEXEC
// keeps the descriptor out of programs started by exec.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int hex_value(char digit) {
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  if (digit >= 'a' && digit <= 'f') {
    return digit - 'a' + 10;
  }
  if (digit >= 'A' && digit <= 'F') {
    return digit - 'A' + 10;
  }
  return -1;
}

struct ContentType {
  std::string_view extension;
  std::string_view type;
};

// Searched in order by suffix. Extensions must be written in lower case, because only the
// requested name is lowered before comparing; the leading dot keeps a name such as "xjs" from
// matching ".js".
constexpr std::array<ContentType, 12> kContentTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".wasm", "application/wasm"},
    {".png", "image/png"},
    {".ico", "image/vnd.microsoft.icon"},
    {".svg", "image/svg+xml"},
    {".txt", "text/plain; charset=utf-8"},
    {".data", "application/octet-stream"},
}};

bool ends_with_case_blind(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) {
    return false;
  }
  const std::string_view tail = text.substr(text.size() - ending.size());
  for (std::size_t index = 0; index < ending.size(); ++index) {
    const char typed = tail[index];
    const char lower = typed >= 'A' && typed <= 'Z' ? static_cast<char>(typed - 'A' + 'a') : typed;
    if (lower != ending[index]) {
      return false;
    }
  }
  return true;
}

// Opens `path` beneath `folder`; -1 with errno set when it cannot, EXDEV or ELOOP when the way
// leads out of the folder.
int open_beneath(int folder, const std::string& real_folder, const std::string& path) {
  // Zeroed because openat2 answers EINVAL when mode is set without a flag that creates a file.
  open_how how{};
  how.flags = kOpenFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long opened = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
  if (opened >= 0 || (errno != ENOSYS && errno != EPERM)) {
    return static_cast<int>(opened);
  }
  // No openat2 (an old kernel, or a system call filter that forbids it, answering ENOSYS or
  // EPERM, which openat2 with these flags gives for nothing else): resolve the path and check that
  // it still lies in the folder, then open the resolved path without following a last link.
  const std::string joined = real_folder + "/" + path;
  // realpath needs room for PATH_MAX bytes. It also fails when the path does not exist, leaving
  // errno for the caller to turn into a status.
  char resolved[PATH_MAX] = {};
  if (::realpath(joined.c_str(), resolved) == nullptr) {
    return -1;
  }
  const std::string_view inside(resolved);
  // A matching prefix is not enough: with the folder "/srv/web", the path "/srv/webs/a" shares all
  // eight characters, but its next one is "s", not a slash, so it is refused. The root folder is
  // exempt from that test because its own name already ends in the slash.
  if (inside != real_folder && (inside.substr(0, real_folder.size()) != real_folder ||
                                (real_folder != "/" && inside.size() > real_folder.size() &&
                                 inside[real_folder.size()] != '/'))) {
    errno = EXDEV;
    return -1;
  }
  return ::open(resolved, kOpenFlags | O_NOFOLLOW);
}

std::int64_t modified_ns_of(const struct stat& facts) {
  return static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 1'000'000'000 + facts.st_mtim.tv_nsec;
}

// The inode number lets a file replaced by another of equal size and modification time still get a
// different stamp, as long as the two have different inodes.
FileStamp stamp_of(const struct stat& facts) {
  return FileStamp{static_cast<std::uint64_t>(facts.st_size), modified_ns_of(facts),
                   static_cast<std::uint64_t>(facts.st_ino)};
}

// Only errors that mean no such name can exist become kNotFound. Everything else is kForbidden,
// including EXDEV and ELOOP from open_beneath and a lack of permission.
FileStatus status_of_open_error(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return FileStatus::kNotFound;
    default:
      return FileStatus::kForbidden;
  }
}

}  // namespace

// The order of steps matters. The query is cut before decoding, so "%3F" stays part of a name;
// decoding comes before splitting, so "/a/%2e%2e/b" is seen to hold a ".." segment and is refused.
// Decoding happens once: "%252e" becomes the literal text "%2e".
RelativePath relative_path_of(std::string_view target) {
  const std::size_t query = target.find_first_of("?#");
  if (query != std::string_view::npos) {
    target = target.substr(0, query);
  }
  if (target.empty() || target.front() != '/') {
    return {FileStatus::kBadRequest, {}};
  }
  std::string decoded;
  for (std::size_t index = 0; index < target.size(); ++index) {
    if (target[index] != '%') {
      decoded += target[index];
      continue;
    }
    if (index + 2 >= target.size()) {
      return {FileStatus::kBadRequest, {}};
    }
    const int high = hex_value(target[index + 1]);
    const int low = hex_value(target[index + 2]);
    if (high < 0 || low < 0) {
      return {FileStatus::kBadRequest, {}};
    }
    // For "%2E" the digits give 2 * 16 + 14 = 46, a dot.
    decoded += static_cast<char>(high * 16 + low);
    index += 2;
  }
  // A NUL would end the path early once it is passed on as a C string, so a different name would
  // be opened than the one checked here.
  if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos) {
    return {FileStatus::kBadRequest, {}};
  }
  std::string path;
  std::size_t start = 0;
  // Empty and "." segments are dropped, so "//a/./b" gives "a/b" and the result never starts with
  // a slash, as opening relative to the folder requires. When no slash is left, start becomes size
  // + 1 and the loop ends.
  while (start <= decoded.size()) {
    const std::size_t slash = std::min(decoded.find('/', start), decoded.size());
    const std::string_view segment = std::string_view(decoded).substr(start, slash - start);
    if (segment == "..") {
      return {FileStatus::kForbidden, {}};
    }
    if (!segment.empty() && segment != ".") {
      path += path.empty() ? "" : "/";
      path += segment;
    }
    start = slash + 1;
  }
  // The folder itself, or a path ending in a slash, asks for its index.
  if (path.empty()) {
    path = "index.html";
  } else if (decoded.back() == '/') {
    path += "/index.html";
  }
  return {FileStatus::kFound, path};
}

std::string_view content_type_for(std::string_view path) {
  for (const ContentType& entry : kContentTypes) {
    if (ends_with_case_blind(path, entry.extension)) {
      return entry.type;
    }
  }
  return "application/octet-stream";
}

std::optional<StaticFiles> StaticFiles::open(const std::string& folder, std::string& error) {
  UniqueFd descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!descriptor.valid()) {
    error = "cannot open the folder " + folder + ": " + std::strerror(errno);
    return std::nullopt;
  }
  char resolved[PATH_MAX] = {};
  // The canonical form, without links or a trailing slash, is what the prefix check in
  // open_beneath compares against.
  if (::realpath(folder.c_str(), resolved) == nullptr) {
    error = "cannot resolve the folder " + folder + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return StaticFiles(std::move(descriptor), resolved);
}

FoundFile StaticFiles::find(std::string_view target, bool take_gzip) const {
  RelativePath relative = relative_path_of(target);
  if (relative.status != FileStatus::kFound) {
    return FoundFile{relative.status, {}, 0, {}, {}, 0, false, false};
  }
  std::string path = relative.path;
  // The second round is for a folder named without a final slash: "docs" opens as a directory,
  // then "docs/index.html" is tried. If that is a directory too, it is answered with kNotFound.
  for (int attempt = 0; attempt < 2; ++attempt) {
    UniqueFd file(open_beneath(folder_.get(), real_path_, path));
    if (!file.valid()) {
      return FoundFile{status_of_open_error(errno), {}, 0, {}, {}, 0, false, false};
    }
    struct stat facts {};
    if (::fstat(file.get(), &facts) != 0) {
      return FoundFile{FileStatus::kForbidden, {}, 0, {}, {}, 0, false, false};
    }
    if (S_ISDIR(facts.st_mode) && attempt == 0) {
      path += "/index.html";
      continue;
    }
    if (!S_ISREG(facts.st_mode)) {
      return FoundFile{FileStatus::kNotFound, {}, 0, {}, {}, 0, false, false};
    }
    // The type comes from the plain name, and the modification time from the plain file; both stay
    // so when the gzipped bytes are swapped in below, while size and stamp then follow the
    // sibling.
    FoundFile found{FileStatus::kFound,
                    std::move(file),
                    static_cast<std::uint64_t>(facts.st_size),
                    std::string(content_type_for(path)),
                    stamp_of(facts),
                    facts.st_mtim.tv_sec,
                    false,
                    false};
    // Looked for even when the client does not take gzip, since has_gzipped_sibling must be right
    // for both kinds of client.
    if (std::optional<OpenedFile> sibling = gzipped_sibling(path, facts)) {
      found.has_gzipped_sibling = true;
      if (take_gzip) {
        found.file = std::move(sibling->file);
        found.size = static_cast<std::uint64_t>(sibling->facts.st_size);
        found.stamp = stamp_of(sibling->facts);
        found.gzipped = true;
      }
    }
    // Reads of a regular file must block as files do; the open only avoided waiting on a FIFO.
    ::fcntl(found.file.get(), F_SETFL, ::fcntl(found.file.get(), F_GETFL) & ~O_NONBLOCK);
    return found;
  }
  return FoundFile{FileStatus::kNotFound, {}, 0, {}, {}, 0, false, false};
}

std::optional<StaticFiles::OpenedFile> StaticFiles::gzipped_sibling(
    const std::string& path, const struct stat& file_facts) const {
  UniqueFd sibling(open_beneath(folder_.get(), real_path_, path + ".gz"));
  struct stat facts {};
  // The order of the tests matters: facts holds real values only after fstat succeeds on a valid
  // descriptor. Equal times count as fresh, and the comparison is in nanoseconds, so a sibling
  // written earlier within the same second is still stale.
  if (!sibling.valid() || ::fstat(sibling.get(), &facts) != 0 || !S_ISREG(facts.st_mode) ||
      modified_ns_of(facts) < modified_ns_of(file_facts)) {
    return std::nullopt;
  }
  return OpenedFile{std::move(sibling), facts};
}

}  // namespace vesk::meet
