/*
 * Saves a picture in a folder under the next free screenshot name and words the outcome for the
 * user. save_screenshot writes a temporary file first, then claims the final name by hard link, or
 * by rename where linking is impossible. The directory listing only suggests a name; the kernel
 * decides during the claim whether it is free. save_screenshot_in tries folders in order, such as
 * those screenshot_folders builds, and screenshot_notice turns its answer into text.
 */
#include "display/screenshot_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace vesk {
namespace {

// A folder that cannot be opened gives an empty list, and an error midway ends the walk with the
// names found so far. A name missed here is still caught later, when claiming it answers taken.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  return names;
}

}  // namespace

std::string random_temporary_name() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    // No kernel randomness: a guessable name, still created only where nothing has it.
    static std::uint64_t count = 0;
    // The counter keeps two calls within one clock tick apart; the process id does the same for
    // two processes.
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++count;
  }
  // Sixteen digits and the terminating zero. Small values are padded, so 255 gives
  // 00000000000000ff.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
  return std::string(".VESK-screenshot-") + digits + ".partial";
}

namespace {

// The temporary file, open for writing: made under a fresh name where nothing had that name,
// a symbolic link included.
struct TemporaryFile {
  int descriptor = -1;
  std::filesystem::path path;
};

constexpr int kNameAttempts = 16;

std::optional<TemporaryFile> create_temporary(const std::filesystem::path& folder,
                                              const TemporaryNames& temporary_names) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::filesystem::path path = folder / temporary_names();
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    if (descriptor >= 0) {
      return TemporaryFile{descriptor, path};
    }
    // Only a name already in use is worth another try; an error such as a missing write permission
    // would meet the next name too.
    if (errno != EEXIST) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

NameClaim link_to_name(int descriptor, const std::filesystem::path& target) {
  // By the descriptor: whatever may have been put under the temporary name meanwhile is never
  // what gets the final name.
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  // Without AT_SYMLINK_FOLLOW the link would be to the /proc entry itself instead of the open file
  // behind it.
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return NameClaim::claimed;
  }
  return errno == EEXIST ? NameClaim::taken : NameClaim::impossible;
}

NameClaim rename_to_name(int descriptor, const std::filesystem::path& temporary,
                         const std::filesystem::path& target) {
  struct stat written_file {};
  struct stat named_file {};
  // Device and inode together identify a file. lstat does not follow links, so a symbolic link now
  // standing under the temporary name fails the comparison.
  if (::fstat(descriptor, &written_file) != 0 || ::lstat(temporary.c_str(), &named_file) != 0 ||
      written_file.st_dev != named_file.st_dev || written_file.st_ino != named_file.st_ino) {
    return NameClaim::impossible;
  }
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return NameClaim::claimed;
  }
  return errno == EEXIST ? NameClaim::taken : NameClaim::impossible;
}

std::optional<std::filesystem::path> save_screenshot(const std::filesystem::path& folder,
                                                     const RgbImage& image,
                                                     const TemporaryNames& temporary_names) {
  const std::optional<TemporaryFile> file = create_temporary(folder, temporary_names);
  if (!file) {
    return std::nullopt;
  }
  // On success the stream owns the descriptor and fclose closes it. On failure it is closed by
  // hand, and written stays false, which skips the claiming loop.
  std::FILE* stream = ::fdopen(file->descriptor, "wb");
  bool written = false;
  if (stream == nullptr) {
    ::close(file->descriptor);
  } else {
    written = write_png(stream, image);
  }
  std::optional<std::filesystem::path> saved;
  bool renamed = false;
  // The stream stays open throughout, because both ways of claiming need the live descriptor. If
  // another process takes VESK0004.PNG between the listing and the claim, the folder is listed
  // again and VESK0005.PNG is tried.
  for (int attempt = 0; written && attempt < kNameAttempts && !saved; ++attempt) {
    const auto name = next_screenshot_name(names_in(folder));
    if (!name) {
      break;
    }
    const std::filesystem::path target = folder / *name;
    NameClaim claim = link_to_name(file->descriptor, target);
    if (claim == NameClaim::impossible) {
      claim = rename_to_name(file->descriptor, file->path, target);
      renamed = claim == NameClaim::claimed;
    }
    if (claim == NameClaim::claimed) {
      saved = target;
    } else if (claim == NameClaim::impossible) {
      break;
    }
  }
  const bool closed = stream == nullptr || std::fclose(stream) == 0;
  // After a link the file has two names and the temporary one must go; after a rename that name
  // has already become the final one.
  if (!renamed) {
    ::unlink(file->path.c_str());
  }
  if (saved && !closed) {
    // The last of the data may not have reached the file: no broken picture stays.
    ::unlink(saved->c_str());
    saved.reset();
  }
  return saved;
}

std::vector<std::filesystem::path> screenshot_folders(
    const std::optional<std::filesystem::path>& current,
    const std::optional<std::filesystem::path>& home) {
  std::vector<std::filesystem::path> folders;
  for (const auto& folder : {current, home}) {
    if (!folder || folder->empty() || folder->is_relative()) {
      continue;
    }
    std::filesystem::path clean = folder->lexically_normal();
    // A trailing slash leaves an empty file name, which would make parent_path of a saved file
    // differ from the folder. The root has no relative path and stays "/".
    if (!clean.has_filename() && clean.has_relative_path()) {
      clean = clean.parent_path();  // "/home/anna/" is "/home/anna"
    }
    bool known = false;
    for (const auto& earlier : folders) {
      std::error_code error;
      // The comparison of spellings comes first; equivalent then finds one folder reached by two
      // paths, for instance through a symbolic link. When it fails it gives false, so the folder
      // is kept.
      known = known || earlier == clean || std::filesystem::equivalent(earlier, clean, error);
    }
    if (!known) {
      folders.push_back(clean);
    }
  }
  return folders;
}

std::optional<std::filesystem::path> current_folder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) {
    return std::nullopt;
  }
  return folder;
}

std::optional<std::filesystem::path> home_folder() {
  const char* folder = std::getenv("HOME");
  if (folder == nullptr || *folder == '\0') {
    return std::nullopt;
  }
  return std::filesystem::path(folder);
}

ScreenshotSaving save_screenshot_in(const std::vector<std::filesystem::path>& folders,
                                    const RgbImage& image) {
  bool full = false;
  for (const auto& folder : folders) {
    if (auto saved = save_screenshot(folder, image)) {
      return {std::move(saved), ""};
    }
    // A folder that cannot be listed yields no names and so does not count as full. One full
    // folder among several is enough to choose that reason at the end.
    full = full || !next_screenshot_name(names_in(folder));
  }
  if (folders.empty()) {
    return {std::nullopt, "no folder to save it in"};
  }
  return {std::nullopt,
          full ? "every name up to VESK9999.PNG is taken" : "no folder can be written"};
}

std::string screenshot_notice(const ScreenshotSaving& saving,
                              const std::optional<std::filesystem::path>& current) {
  if (!saving.saved) {
    return "screenshot not saved: " + saving.why_not;
  }
  // Passing the current folder through screenshot_folders gives it the same cleaned form as the
  // folders saved into, so "/tmp/x/" matches a file in "/tmp/x". An unknown current folder leaves
  // the list empty, and the full path is shown.
  const auto in_current = screenshot_folders(current, std::nullopt);
  if (!in_current.empty() && saving.saved->parent_path() == in_current.front()) {
    return "saved " + saving.saved->filename().string();
  }
  return "saved " + saving.saved->string();
}

}  // namespace vesk
