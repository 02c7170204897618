#include "display/screenshot_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vesk {
namespace {

namespace fs = std::filesystem;

struct NameCase {
  const char* name;
  std::vector<std::string> existing;
  std::optional<std::string> next;
};

void PrintTo(const NameCase& example, std::ostream* out) {
  *out << example.name << ": " << example.existing.size() << " files, next "
       << example.next.value_or("none");
}

class ScreenshotNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ScreenshotNames, FollowTheHighestNumberAndNeverRepeatOne) {
  EXPECT_EQ(next_screenshot_name(GetParam().existing), GetParam().next);
}

std::vector<std::string> all_numbers_but(int missing) {
  std::vector<std::string> names;
  for (int number = 1; number <= 9999; ++number) {
    if (number != missing) {
      names.push_back(screenshot_name(number));
    }
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ScreenshotNames,
    ::testing::Values(
        NameCase{"EmptyFolder", {}, "VESK0001.PNG"},
        NameCase{"OtherFilesOnly", {"README.md", "VESKARON.DAT"}, "VESK0001.PNG"},
        NameCase{"AfterTheFirst", {"VESK0001.PNG"}, "VESK0002.PNG"},
        NameCase{"AfterTheHighest", {"VESK0001.PNG", "VESK0003.PNG"}, "VESK0004.PNG"},
        NameCase{"LowerCaseName", {"vesk0041.png"}, "VESK0042.PNG"},
        NameCase{"LookalikesDoNotCount",
                 {"VESK0009.PNG.partial", "VESK12.PNG", "VESKABCD.PNG"},
                 "VESK0001.PNG"},
        NameCase{"HighestTakenThenLowestFree", {"VESK9999.PNG", "VESK0001.PNG"}, "VESK0002.PNG"},
        NameCase{"OneNumberLeft", all_numbers_but(5000), "VESK5000.PNG"},
        NameCase{"AllNumbersTaken", all_numbers_but(0), std::nullopt}),
    [](const ::testing::TestParamInfo<NameCase>& case_info) { return case_info.param.name; });

class ScreenshotFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vesk-screenshots-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  static RgbImage image_of(Rgb colour) { return RgbImage{4, 2, std::vector<Rgb>(8, colour)}; }

  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder;
};

TEST_F(ScreenshotFolder, SavesNumberedPicturesAndLeavesOtherFilesAlone) {
  // Given a folder holding VESK0001.PNG that is not ours
  { std::ofstream(folder / "VESK0001.PNG") << "someone else's"; }

  // When two screenshots are saved
  const auto first = save_screenshot(folder, image_of({255, 0, 0}));
  const auto second = save_screenshot(folder, image_of({0, 0, 255}));

  // Then they take the next numbers, hold the pictures, and nothing else is left behind
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->filename(), "VESK0002.PNG");
  EXPECT_EQ(second->filename(), "VESK0003.PNG");
  EXPECT_EQ(read_png(*first), image_of({255, 0, 0}));
  EXPECT_EQ(read_png(*second), image_of({0, 0, 255}));
  std::ifstream untouched(folder / "VESK0001.PNG");
  std::string content;
  std::getline(untouched, content);
  EXPECT_EQ(content, "someone else's");
  EXPECT_EQ(files(), (std::vector<std::string>{"VESK0001.PNG", "VESK0002.PNG", "VESK0003.PNG"}));
}

TEST_F(ScreenshotFolder, FailsCleanlyWhereNothingCanBeWritten) {
  EXPECT_FALSE(save_screenshot(folder / "missing" / "deeper", image_of({1, 2, 3})).has_value());
}

struct FolderCase {
  std::string name;
  std::optional<fs::path> current;
  std::optional<fs::path> home;
  std::vector<fs::path> folders;
};

void PrintTo(const FolderCase& example, std::ostream* out) {
  *out << example.name;
}

class ScreenshotFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ScreenshotFolders, CurrentFolderFirstThenHomeEachOnce) {
  EXPECT_EQ(screenshot_folders(GetParam().current, GetParam().home), GetParam().folders);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ScreenshotFolders,
    ::testing::Values(
        FolderCase{"CurrentThenHome", "/srv/games", "/home/anna", {"/srv/games", "/home/anna"}},
        FolderCase{"DeletedCurrentFolder", std::nullopt, "/home/anna", {"/home/anna"}},
        FolderCase{"NoHome", "/srv/games", std::nullopt, {"/srv/games"}},
        FolderCase{"EmptyHome", "/srv/games", fs::path(), {"/srv/games"}},
        FolderCase{"RelativeHomeIsNoPlace", "/srv/games", "anna", {"/srv/games"}},
        FolderCase{"StartedInHome", "/home/anna", "/home/anna/", {"/home/anna"}},
        FolderCase{"SameFolderSpelledTwoWays", "/home/anna", "/home/./anna", {"/home/anna"}},
        FolderCase{"NeitherKnown", std::nullopt, std::nullopt, {}}),
    [](const ::testing::TestParamInfo<FolderCase>& case_info) { return case_info.param.name; });

TEST_F(ScreenshotFolder, GoesToTheHomeFolderWhereTheCurrentOneCannotBeWritten) {
  // Given a current "folder" that no one can write in, not even root (it is a plain file),
  // and a home folder
  const fs::path current = folder / "current";
  { std::ofstream(current) << "not a folder"; }
  const fs::path home = folder / "home";
  fs::create_directories(home);
  const std::vector<fs::path> folders{current, home};

  // When a screenshot is saved
  const ScreenshotSaving saving = save_screenshot_in(folders, image_of({9, 9, 9}));

  // Then it is in the home folder, and the title names where
  ASSERT_TRUE(saving.saved);
  EXPECT_EQ(*saving.saved, home / "VESK0001.PNG");
  EXPECT_EQ(read_png(*saving.saved), image_of({9, 9, 9}));
  EXPECT_EQ(screenshot_notice(saving, current), "saved " + (home / "VESK0001.PNG").string());
}

TEST_F(ScreenshotFolder, StaysInTheCurrentFolderWhereItCanBeWritten) {
  const fs::path home = folder / "home";
  fs::create_directories(home);
  const std::vector<fs::path> folders{folder, home};

  const ScreenshotSaving saving = save_screenshot_in(folders, image_of({1, 1, 1}));

  ASSERT_TRUE(saving.saved);
  EXPECT_EQ(*saving.saved, folder / "VESK0001.PNG");
  EXPECT_TRUE(fs::is_empty(home));
  EXPECT_EQ(screenshot_notice(saving, folder), "saved VESK0001.PNG");
}

TEST_F(ScreenshotFolder, ReadOnlyCurrentFolderSendsItHome) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root writes in read-only folders";
  }
  // Given a current folder without write permission
  const fs::path current = folder / "read-only";
  fs::create_directories(current);
  fs::permissions(current, fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path home = folder / "home";
  fs::create_directories(home);

  const ScreenshotSaving saving = save_screenshot_in({current, home}, image_of({2, 2, 2}));
  fs::permissions(current, fs::perms::owner_all);

  ASSERT_TRUE(saving.saved);
  EXPECT_EQ(saving.saved->parent_path(), home);
  EXPECT_TRUE(fs::is_empty(current));
}

TEST_F(ScreenshotFolder, SaysWhyWhenNoFolderTakesIt) {
  // Given two places that are plain files
  const fs::path first = folder / "first";
  const fs::path second = folder / "second";
  { std::ofstream(first) << "file"; }
  { std::ofstream(second) << "file"; }

  const ScreenshotSaving saving = save_screenshot_in({first, second}, image_of({3, 3, 3}));

  EXPECT_FALSE(saving.saved);
  EXPECT_EQ(screenshot_notice(saving, first), "screenshot not saved: no folder can be written");
  EXPECT_EQ(files(), (std::vector<std::string>{"first", "second"}));
}

// Puts the working directory and $HOME back after a test that moves them.
class ProcessFolders : public ScreenshotFolder {
 protected:
  void SetUp() override {
    ScreenshotFolder::SetUp();
    working_directory = fs::current_path();
    if (const char* home = std::getenv("HOME")) {
      home_before = home;
    }
  }
  void TearDown() override {
    fs::current_path(working_directory);
    if (home_before) {
      setenv("HOME", home_before->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    ScreenshotFolder::TearDown();
  }

  fs::path working_directory;
  std::optional<std::string> home_before;
};

TEST_F(ProcessFolders, DeletedCurrentFolderLeavesTheHomeFolder) {
  // Given a program whose current folder has been deleted under it
  const fs::path doomed = folder / "doomed";
  fs::create_directories(doomed);
  fs::current_path(doomed);
  fs::remove(doomed);
  const fs::path home = folder / "home";
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);

  // When it takes a screenshot
  const auto current = current_folder();
  const auto folders = screenshot_folders(current, home_folder());
  const ScreenshotSaving saving = save_screenshot_in(folders, image_of({4, 4, 4}));

  // Then nothing throws, the picture is in the home folder, and the title gives its full path
  EXPECT_EQ(current, std::nullopt);
  EXPECT_EQ(folders, std::vector<fs::path>{home});
  ASSERT_TRUE(saving.saved);
  EXPECT_EQ(*saving.saved, home / "VESK0001.PNG");
  EXPECT_EQ(screenshot_notice(saving, current), "saved " + (home / "VESK0001.PNG").string());
}

}  // namespace
}  // namespace vesk
