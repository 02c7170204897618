#include "display/screenshot_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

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
  static RgbImage image_of(Rgb colour) { return RgbImage{4, 2, std::vector<Rgb>(8, colour)}; }

  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  const testing::TemporaryFolder made{"vesk-screenshots"};
  const fs::path folder = made.path();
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

// What a file outside the screenshot folder holds, or nullopt where there is none.
std::optional<std::string> content_of(const fs::path& path) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(path, error)) || !fs::exists(path, error)) {
    return std::nullopt;
  }
  std::ifstream file(path);
  std::string content;
  std::getline(file, content);
  return content;
}

// Temporary names from a list, in order, counting how many were asked for.
struct ListedNames {
  std::vector<std::string> names;
  int asked = 0;
  TemporaryNames generator() {
    return [this] { return names[static_cast<std::size_t>(asked++) % names.size()]; };
  }
};

struct PlantedLinkCase {
  const char* name;
  bool targets_exist;  // the links point at files the player owns, or at nothing yet
};

void PrintTo(const PlantedLinkCase& example, std::ostream* out) {
  *out << example.name;
}

class PlantedLinks : public ScreenshotFolder,
                     public ::testing::WithParamInterface<PlantedLinkCase> {};

TEST_P(PlantedLinks, AreNeitherWrittenThroughNorReplaced) {
  // Given symbolic links planted at the temporary name about to be used and at VESK0001.PNG,
  // pointing out of the folder
  const fs::path outside = folder / "outside";
  fs::create_directories(outside);
  if (GetParam().targets_exist) {
    std::ofstream(outside / "temporary-target") << "the player's notes";
    std::ofstream(outside / "final-target") << "the player's letters";
  }
  fs::create_symlink(outside / "temporary-target", folder / "planted.partial");
  fs::create_symlink(outside / "final-target", folder / "VESK0001.PNG");
  ListedNames names{{"planted.partial", "fresh.partial"}};

  // When a screenshot is saved
  const auto saved = save_screenshot(folder, image_of({0, 170, 0}), names.generator());

  // Then both targets are as they were, the links are still links, and the picture is a real
  // PNG under the next name, from a second temporary name that is gone again
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, folder / "VESK0002.PNG");
  EXPECT_FALSE(fs::is_symlink(*saved));
  EXPECT_EQ(read_png(*saved), image_of({0, 170, 0}));
  const auto untouched = [&](const char* content) {
    return GetParam().targets_exist ? std::optional<std::string>(content) : std::nullopt;
  };
  EXPECT_EQ(content_of(outside / "temporary-target"), untouched("the player's notes"));
  EXPECT_EQ(content_of(outside / "final-target"), untouched("the player's letters"));
  EXPECT_TRUE(fs::is_symlink(folder / "planted.partial"));
  EXPECT_TRUE(fs::is_symlink(folder / "VESK0001.PNG"));
  EXPECT_EQ(names.asked, 2);
  EXPECT_EQ(files(), (std::vector<std::string>{"VESK0001.PNG", "VESK0002.PNG", "outside",
                                               "planted.partial"}));
}

INSTANTIATE_TEST_SUITE_P(ScreenshotFolder, PlantedLinks,
                         ::testing::Values(PlantedLinkCase{"ToThePlayersFiles", true},
                                           PlantedLinkCase{"ToNothingYet", false}),
                         [](const ::testing::TestParamInfo<PlantedLinkCase>& case_info) {
                           return case_info.param.name;
                         });

TEST_F(ScreenshotFolder, GivesUpWhereEveryTemporaryNameIsTaken) {
  // Given a link at the only temporary name there will ever be
  const fs::path target = folder / "target";
  std::ofstream(target) << "kept";
  fs::create_symlink(target, folder / "planted.partial");
  ListedNames names{{"planted.partial"}};

  // When a screenshot is saved, nothing is, and nothing is touched
  EXPECT_FALSE(save_screenshot(folder, image_of({1, 1, 1}), names.generator()));
  EXPECT_EQ(content_of(target), "kept");
  EXPECT_EQ(files(), (std::vector<std::string>{"planted.partial", "target"}));
  EXPECT_GT(names.asked, 1);  // a few names were tried, and then no more
  EXPECT_LT(names.asked, 100);
}

TEST_F(ScreenshotFolder, LeavesNoTemporaryFileWhenThePictureCannotBeWritten) {
  // Given a picture the PNG writer refuses (no pixels at all)
  ListedNames names{{"one.partial"}};
  // When it is saved, nothing is, and the temporary file made for it is gone again
  EXPECT_FALSE(save_screenshot(folder, RgbImage{}, names.generator()));
  EXPECT_EQ(names.asked, 1);
  EXPECT_TRUE(fs::is_empty(folder));
}

enum class ClaimWay { link, rename };
enum class AtTheName { nothing, link_to_a_file, dangling_link, a_file };

struct ClaimCase {
  const char* name;
  ClaimWay way;
  AtTheName at_the_name;
};

void PrintTo(const ClaimCase& example, std::ostream* out) {
  *out << example.name;
}

class FinalName : public ScreenshotFolder, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(FinalName, IsTakenOnlyWhereNothingHasIt) {
  // Given a written temporary file, still open, and something or nothing at VESK0001.PNG
  const ClaimCase& example = GetParam();
  const fs::path temporary = folder / "written.partial";
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::write(descriptor, "picture", 7), 7);
  const fs::path target = folder / "VESK0001.PNG";
  const fs::path elsewhere = folder / "elsewhere";
  if (example.at_the_name == AtTheName::link_to_a_file) {
    std::ofstream(elsewhere) << "the player's file";
  }
  if (example.at_the_name == AtTheName::link_to_a_file ||
      example.at_the_name == AtTheName::dangling_link) {
    fs::create_symlink(elsewhere, target);
  }
  if (example.at_the_name == AtTheName::a_file) {
    std::ofstream(target) << "an earlier picture";
  }

  // When the file claims the name
  const NameClaim claim = example.way == ClaimWay::link
                              ? link_to_name(descriptor, target)
                              : rename_to_name(descriptor, temporary, target);
  ::close(descriptor);

  // Then it has it only where the name was free; anything there is left as it was
  switch (example.at_the_name) {
    case AtTheName::nothing:
      EXPECT_EQ(claim, NameClaim::claimed);
      EXPECT_FALSE(fs::is_symlink(target));
      EXPECT_EQ(content_of(target), "picture");
      break;
    case AtTheName::link_to_a_file:
      EXPECT_EQ(claim, NameClaim::taken);
      EXPECT_TRUE(fs::is_symlink(target));
      EXPECT_EQ(content_of(elsewhere), "the player's file");
      break;
    case AtTheName::dangling_link:
      EXPECT_EQ(claim, NameClaim::taken);
      EXPECT_TRUE(fs::is_symlink(target));
      EXPECT_FALSE(fs::exists(elsewhere));
      break;
    case AtTheName::a_file:
      EXPECT_EQ(claim, NameClaim::taken);
      EXPECT_EQ(content_of(target), "an earlier picture");
      break;
  }
  // Renaming moves the temporary name; linking leaves it for the caller to remove
  const bool moved = example.way == ClaimWay::rename && claim == NameClaim::claimed;
  EXPECT_EQ(fs::exists(temporary), !moved);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenshotFolder, FinalName,
    ::testing::Values(
        ClaimCase{"LinkedWhereFree", ClaimWay::link, AtTheName::nothing},
        ClaimCase{"LinkNotThroughALink", ClaimWay::link, AtTheName::link_to_a_file},
        ClaimCase{"LinkNotThroughADanglingLink", ClaimWay::link, AtTheName::dangling_link},
        ClaimCase{"LinkNotOverAFile", ClaimWay::link, AtTheName::a_file},
        ClaimCase{"RenamedWhereFree", ClaimWay::rename, AtTheName::nothing},
        ClaimCase{"RenameNotOverALink", ClaimWay::rename, AtTheName::link_to_a_file},
        ClaimCase{"RenameNotOverADanglingLink", ClaimWay::rename, AtTheName::dangling_link},
        ClaimCase{"RenameNotOverAFile", ClaimWay::rename, AtTheName::a_file}),
    [](const ::testing::TestParamInfo<ClaimCase>& case_info) { return case_info.param.name; });

TEST_F(ScreenshotFolder, RenameRefusesATemporaryNameThatIsNoLongerTheFileWritten) {
  // Given a written file whose temporary name someone has since pointed elsewhere
  const fs::path temporary = folder / "written.partial";
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(descriptor, 0);
  fs::remove(temporary);
  std::ofstream(folder / "secret") << "not a picture";
  fs::create_symlink(folder / "secret", temporary);

  // When it is to be renamed, nothing gets the final name
  EXPECT_EQ(rename_to_name(descriptor, temporary, folder / "VESK0001.PNG"), NameClaim::impossible);
  ::close(descriptor);
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "VESK0001.PNG")));
  EXPECT_EQ(content_of(folder / "secret"), "not a picture");
}

TEST(ScreenshotTemporaryNames, AreHiddenAndCannotBeGuessed) {
  std::set<std::string> seen;
  for (int draw = 0; draw < 200; ++draw) {
    const std::string name = random_temporary_name();
    ASSERT_EQ(name.size(), std::string(".VESK-screenshot-0123456789abcdef.partial").size());
    EXPECT_EQ(name.substr(0, 17), ".VESK-screenshot-");
    EXPECT_EQ(name.substr(33), ".partial");
    EXPECT_EQ(name.substr(17, 16).find_first_not_of("0123456789abcdef"), std::string::npos);
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 200U);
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
    if (const char* home = std::getenv("HOME")) {
      home_before = home;
    }
  }
  void TearDown() override {
    if (home_before) {
      setenv("HOME", home_before->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    ScreenshotFolder::TearDown();
  }

  const testing::WorkingFolder working_folder;
  std::optional<std::string> home_before;
};

TEST_F(ProcessFolders, DeletedCurrentFolderLeavesTheHomeFolder) {
  // Given a program whose current folder has been deleted under it
  const fs::path doomed = folder / "doomed";
  fs::create_directories(doomed);
  working_folder.enter(doomed);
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
