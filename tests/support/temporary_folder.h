#pragma once
// Guards for the file system a test touches: a temporary folder of its own and the process's
// working folder. Each undoes what it did when it goes out of scope, so an ASSERT that returns
// early leaves nothing behind and no later test runs in the wrong folder.

#include <filesystem>
#include <string_view>

namespace vesk::testing {

// A fresh folder under the system's temporary folder, PREFIX-XXXXXX made by mkdtemp so that
// several test runs can share a machine; removed with everything in it when the guard goes,
// even where a test has taken the permissions away or deleted it already.
class TemporaryFolder {
 public:
  // Throws std::system_error when no folder can be made.
  explicit TemporaryFolder(std::string_view prefix = "vesk-test");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The working folder: remembers the one the process is in and returns to it when the guard
// goes. It holds that folder open rather than its name, so the return works even when the
// folder has since been deleted or renamed, or could not be named to begin with (a deleted
// current folder has no path).
class WorkingFolder {
 public:
  // Remembers the current folder and stays there.
  WorkingFolder();
  // Remembers the current folder and enters `folder`. Throws std::system_error when it cannot.
  explicit WorkingFolder(const std::filesystem::path& folder);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  // Enters another folder; the guard still returns to the one it remembered first.
  void enter(const std::filesystem::path& folder) const;

 private:
  int remembered_ = -1;  // a descriptor of the folder to return to
};

}  // namespace vesk::testing
