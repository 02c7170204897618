// The tests' own guards for temporary folders and the working folder: whatever a test does to
// them, the folder goes and the process is back where it was.
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

namespace vesk {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;
using testing::WorkingFolder;

// A folder by what it is, not by its name: it still compares after it has been deleted.
struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FolderIdentity& folder) {
  return out << "folder " << folder.device << ":" << folder.inode;
}

FolderIdentity identity_of(const char* path) {
  struct stat status {};
  EXPECT_EQ(::stat(path, &status), 0) << path;
  return {status.st_dev, status.st_ino};
}

FolderIdentity working_folder() {
  return identity_of(".");
}

FolderIdentity identity_of(const fs::path& path) {
  return identity_of(path.c_str());
}

TEST(TemporaryFolder, IsAFreshEmptyFolderOfItsOwnThatGoesWithAllItHolds) {
  fs::path first_path;
  fs::path second_path;
  {
    // Given two temporary folders of one kind
    const TemporaryFolder first("vesk-guard");
    const TemporaryFolder second("vesk-guard");
    first_path = first.path();
    second_path = second.path();

    // Then each is a new empty folder of its own under the system's temporary folder
    EXPECT_NE(first_path, second_path);
    EXPECT_EQ(first_path.parent_path(), fs::temp_directory_path());
    EXPECT_EQ(first_path.filename().string().rfind("vesk-guard-", 0), 0U) << first_path;
    EXPECT_TRUE(fs::is_directory(first_path));
    EXPECT_TRUE(fs::is_empty(first_path));
    EXPECT_EQ(first / "a", first_path / "a");

    // When a test fills one
    fs::create_directories(first / "inner" / "deeper");
    std::ofstream(first / "inner" / "deeper" / "file") << "content";
  }

  // Then both are gone once their guards are
  EXPECT_FALSE(fs::exists(first_path));
  EXPECT_FALSE(fs::exists(second_path));
}

struct SpoilCase {
  const char* name;
  // What the test does to its temporary folder before the guard goes.
  std::function<void(const fs::path& folder)> spoil;
};

void PrintTo(const SpoilCase& spoil_case, std::ostream* out) {
  *out << spoil_case.name;
}

class SpoiltTemporaryFolder : public ::testing::TestWithParam<SpoilCase> {};

constexpr int kCannotDropRoot = 77;
constexpr uid_t kNobody = 65534;

// Root may remove anything: where the tests run as root, `body` runs in a child that has given
// root up, so that the permissions a case takes away count.
void as_an_ordinary_user(const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(kCannotDropRoot);
    }
    try {
      body();
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kCannotDropRoot) {
    GTEST_SKIP() << "root could not be given up";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the case failed as an ordinary user (see above)";
}

TEST_P(SpoiltTemporaryFolder, IsRemovedAllTheSame) {
  as_an_ordinary_user([] {
    // Given a folder outside, reached from the temporary folder by a symbolic link
    const TemporaryFolder outside("vesk-guard-outside");
    std::ofstream(outside / "kept") << "kept";
    fs::permissions(outside.path(), fs::perms::owner_read | fs::perms::owner_exec);
    fs::path path;
    {
      const TemporaryFolder folder("vesk-guard");
      path = folder.path();
      fs::create_directories(folder / "inner");
      std::ofstream(folder / "inner" / "file") << "content";
      fs::create_directory_symlink(outside.path(), folder / "link");

      // When the test spoils the temporary folder
      GetParam().spoil(folder.path());
    }

    // Then the folder is gone, and what the link pointed to is as it was
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_TRUE(fs::exists(outside / "kept"));
    EXPECT_EQ(fs::status(outside.path()).permissions() & fs::perms::owner_all,
              fs::perms::owner_read | fs::perms::owner_exec);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Guards, SpoiltTemporaryFolder,
    ::testing::Values(
        SpoilCase{"Untouched", [](const fs::path&) {}},
        SpoilCase{"Unsearchable",
                  [](const fs::path& folder) { fs::permissions(folder, fs::perms::none); }},
        SpoilCase{"Unwritable",
                  [](const fs::path& folder) {
                    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
                  }},
        SpoilCase{
            "InnerFolderUnreadable",
            [](const fs::path& folder) { fs::permissions(folder / "inner", fs::perms::none); }},
        SpoilCase{"AlreadyDeleted", [](const fs::path& folder) { fs::remove_all(folder); }}),
    [](const ::testing::TestParamInfo<SpoilCase>& case_info) { return case_info.param.name; });

// Enters `folder` and leaves early, as a failed ASSERT does.
void enter_and_return_early(const fs::path& folder, bool& entered) {
  const WorkingFolder inside(folder);
  entered = working_folder() == identity_of(folder);
  if (entered) {
    return;
  }
  ADD_FAILURE() << "never reached";
}

TEST(WorkingFolder, ReturnsWhenItsScopeIsLeftEarly) {
  // Given a folder to enter
  const TemporaryFolder folder("vesk-guard");
  const FolderIdentity start = working_folder();

  // When a function enters it and returns early
  bool entered = false;
  enter_and_return_early(folder.path(), entered);

  // Then it was in the folder, and the process is back where it started
  EXPECT_TRUE(entered);
  EXPECT_EQ(working_folder(), start);
}

TEST(WorkingFolder, ReturnsFromAFolderDeletedUnderIt) {
  const TemporaryFolder folder("vesk-guard");
  const FolderIdentity start = working_folder();
  fs::create_directory(folder / "doomed");
  {
    // Given a test in a folder that it deletes
    const WorkingFolder inside(folder / "doomed");
    fs::remove(folder / "doomed");
  }

  // Then the process is back where it started, and its folder has a name again
  EXPECT_EQ(working_folder(), start);
  EXPECT_EQ(identity_of(fs::current_path()), start);
}

TEST(WorkingFolder, ReturnsToAFolderDeletedMeanwhile) {
  // Given a test in folder A, then in folder B
  const TemporaryFolder folder("vesk-guard");
  const FolderIdentity start = working_folder();
  fs::create_directory(folder / "A");
  fs::create_directory(folder / "B");
  const FolderIdentity first = identity_of(folder / "A");
  {
    const WorkingFolder in_first(folder / "A");
    {
      const WorkingFolder in_second(folder / "B");

      // When folder A is deleted while the test is in B
      fs::remove(folder / "A");
    }

    // Then leaving B returns to A all the same, and leaving A to where the test started
    EXPECT_EQ(working_folder(), first);
  }
  EXPECT_EQ(working_folder(), start);
}

TEST(WorkingFolder, RemembersAFolderThatHasNoName) {
  // Given a test in a folder that has been deleted, whose path cannot be asked for
  const TemporaryFolder folder("vesk-guard");
  const FolderIdentity start = working_folder();
  fs::create_directory(folder / "doomed");
  fs::create_directory(folder / "other");
  {
    const WorkingFolder inside(folder / "doomed");
    const FolderIdentity doomed = working_folder();
    fs::remove(folder / "doomed");
    EXPECT_THROW(static_cast<void>(fs::current_path()), fs::filesystem_error);

    // When a second guard remembers it and goes elsewhere
    {
      const WorkingFolder here;
      here.enter(folder / "other");
      EXPECT_EQ(working_folder(), identity_of(folder / "other"));
    }

    // Then it returns to the nameless folder, and the first guard to the start
    EXPECT_EQ(working_folder(), doomed);
  }
  EXPECT_EQ(working_folder(), start);
}

TEST(WorkingFolder, ReturnsToTheFirstFolderAfterSeveralMoves) {
  const TemporaryFolder folder("vesk-guard");
  const FolderIdentity start = working_folder();
  fs::create_directory(folder / "A");
  fs::create_directory(folder / "B");
  {
    // Given a guard that stays, then enters two folders in turn
    const WorkingFolder guard;
    EXPECT_EQ(working_folder(), start);
    guard.enter(folder / "A");
    guard.enter(folder / "B");
    EXPECT_EQ(working_folder(), identity_of(folder / "B"));
  }

  // Then it returns to where it was made
  EXPECT_EQ(working_folder(), start);
}

TEST(WorkingFolder, FolderThatCannotBeEnteredThrowsAndStaysPut) {
  const TemporaryFolder folder("vesk-guard");
  const FolderIdentity start = working_folder();

  EXPECT_THROW(WorkingFolder(folder / "missing"), std::system_error);
  EXPECT_EQ(working_folder(), start);
}

}  // namespace
}  // namespace vesk
