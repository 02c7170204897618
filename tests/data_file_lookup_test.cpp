#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "display/program_files.h"
#include "tests/support/temporary_folder.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

// An installation under a temporary prefix: the programs in bin/, the data in share/veskaron/,
// and a current folder elsewhere.
struct InstalledTree : ::testing::Test {
  const testing::TemporaryFolder root{"vesk-data"};
  fs::path current = root / "elsewhere";
  fs::path programs = root / "prefix" / "bin";
  fs::path data = root / "prefix" / "share" / "veskaron";
  void SetUp() override {
    for (const auto& folder : {current, programs, data}) {
      fs::create_directories(folder);
    }
  }
  static void put_data_file(const fs::path& folder) {
    std::ofstream(folder / "VESKARON.DAT") << "data\r\n";
  }
};

TEST_F(InstalledTree, TheFirstFolderHoldingTheFileWins) {
  struct Case {
    std::string name;
    bool in_current;
    bool beside;
    bool in_share;
    fs::path InstalledTree::*expected;
  };
  const Case cases[] = {
      {"OnlyTheInstallationsDataFolder", false, false, true, &InstalledTree::data},
      {"BesideTheProgramsBeforeTheDataFolder", false, true, true, &InstalledTree::programs},
      {"CurrentFolderBeforeEverything", true, true, true, &InstalledTree::current},
      {"CurrentFolderBeforeTheDataFolder", true, false, true, &InstalledTree::current},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& folder : {current, programs, data}) {
      fs::remove(folder / "VESKARON.DAT");
    }
    if (c.in_current) {
      put_data_file(current);
    }
    if (c.beside) {
      put_data_file(programs);
    }
    if (c.in_share) {
      put_data_file(data);
    }
    const auto found = find_data_file_in("VESKARON.DAT", current, programs);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, this->*c.expected / "VESKARON.DAT");
  }
}

TEST_F(InstalledTree, AFileInNoneOfTheFoldersIsNotFound) {
  // A stand-in name, so that an installation on this machine cannot answer: a file one level
  // too high, in a data folder of another name, or of another name is not the one looked for.
  std::ofstream(root / "prefix" / "VESKSTANDIN.DAT") << "data\r\n";
  fs::create_directories(root / "prefix" / "share" / "other");
  std::ofstream(root / "prefix" / "share" / "other" / "VESKSTANDIN.DAT") << "data\r\n";
  std::ofstream(data / "VESKSTANDIN.TXT") << "data\r\n";
  EXPECT_FALSE(find_data_file_in("VESKSTANDIN.DAT", current, programs));
}

TEST_F(InstalledTree, AnUnreadableFileIsPassedOver) {
  put_data_file(programs);
  fs::permissions(programs / "VESKARON.DAT", fs::perms::none);
  put_data_file(data);
  const auto found = find_data_file_in("VESKARON.DAT", current, programs);
  ASSERT_TRUE(found);
  // Root reads any file: then the first one is still the right answer.
  EXPECT_EQ(*found, (::geteuid() == 0 ? programs : data) / "VESKARON.DAT");
}

TEST_F(InstalledTree, AFolderOfTheFilesNameIsNoFile) {
  fs::create_directories(programs / "VESKARON.DAT");
  put_data_file(data);
  EXPECT_EQ(find_data_file_in("VESKARON.DAT", current, programs), data / "VESKARON.DAT");
}

TEST_F(InstalledTree, AGoneCurrentFolderIsSkipped) {
  put_data_file(data);
  EXPECT_EQ(find_data_file_in("VESKARON.DAT", fs::path(), programs), data / "VESKARON.DAT");
}

}  // namespace
}  // namespace vesk
