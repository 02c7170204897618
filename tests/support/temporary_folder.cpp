#include "tests/support/temporary_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace vesk::testing {
namespace {

namespace fs = std::filesystem;

// Gives the owner every right on `folder` and the folders inside it (never through a symbolic
// link), so that what a test made unreadable or unsearchable can be removed.
void open_up(const fs::path& folder) {
  std::error_code error;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->symlink_status(error).type() == fs::file_type::directory) {
      open_up(entry->path());
    }
  }
}

int open_working_folder() {
  // O_PATH holds the folder itself, whatever its permissions or whether it still has a name.
  const int descriptor = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot hold the working folder");
  }
  return descriptor;
}

}  // namespace

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
  std::string pattern = (fs::temp_directory_path() / prefix).string() + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
  }
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  fs::remove_all(path_, error);
  if (error) {
    open_up(path_);
    error.clear();
    fs::remove_all(path_, error);
  }
  if (error) {
    ADD_FAILURE() << "the temporary folder " << path_ << " is left behind: " << error.message();
  }
}

WorkingFolder::WorkingFolder() : remembered_(open_working_folder()) {}

WorkingFolder::WorkingFolder(const fs::path& folder) : WorkingFolder() {
  enter(folder);
}

WorkingFolder::~WorkingFolder() {
  if (::fchdir(remembered_) != 0) {
    ADD_FAILURE() << "the working folder could not be restored: "
                  << std::generic_category().message(errno);
  }
  ::close(remembered_);
}

void WorkingFolder::enter(const fs::path& folder) const {
  fs::current_path(folder);
}

}  // namespace vesk::testing
