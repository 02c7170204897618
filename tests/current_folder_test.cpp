// A current folder that cannot be written, cannot be searched or has been deleted: the programs
// and the data file are still found beside the executable, and nothing fails with a bare file
// system error.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "display/errors.h"
#include "display/headless/headless_platform.h"
#include "display/program_files.h"
#include "game/ship_data.h"
#include "game/vesksolo.h"
#include "launcher/launcher.h"
#include "tests/support/temporary_folder.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

// The tests run beside the programs and the data file that the build puts there.
const fs::path kBuiltPrograms = fs::path(VESK_BINARY_DIR) / "bin";

// Makes a fresh folder the current one, spoils it as a case says, and goes back afterwards.
class SpoiltCurrentFolder {
 public:
  explicit SpoiltCurrentFolder(const std::function<void(const fs::path&)>& spoil)
      : inside_(folder_.path()) {
    spoil(folder_.path());
  }

 private:
  testing::TemporaryFolder folder_{"vesk-current"};
  testing::WorkingFolder inside_;
};

struct FolderCase {
  const char* name;
  std::function<void(const fs::path&)> spoil;
};

void PrintTo(const FolderCase& folder_case, std::ostream* out) {
  *out << folder_case.name;
}

class CurrentFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(CurrentFolder, ProgramsAndDataAreFoundBesideTheExecutable) {
  const SpoiltCurrentFolder current(GetParam().spoil);

  std::optional<fs::path> program;
  std::optional<fs::path> data;
  EXPECT_NO_THROW(program = find_program("VESKSOLO"));
  EXPECT_NO_THROW(data = find_data_file(kShipDataName));
  EXPECT_EQ(program, kBuiltPrograms / "VESKSOLO");
  EXPECT_EQ(data, kBuiltPrograms / kShipDataName);
  EXPECT_EQ(executable_directory(), kBuiltPrograms);
}

TEST_P(CurrentFolder, TheLauncherStillHandsOverToTheGame) {
  const SpoiltCurrentFolder current(GetParam().spoil);
  HeadlessPlatform platform;
  Machine machine(platform);
  platform.type("1");

  try {
    run_launcher(machine);
    ADD_FAILURE() << "the launcher ended without handing over";
  } catch (const ProgramStarted& started) {
    EXPECT_EQ(started.name, "VESKSOLO");
  }
  EXPECT_EQ(platform.last_words(), "");
}

TEST_P(CurrentFolder, TheSoloGameStillReadsItsDataFile) {
  const SpoiltCurrentFolder current(GetParam().spoil);
  HeadlessPlatform platform;
  Machine machine(platform);
  platform.type("9").type("A0B0C0D0E0").type("Q").type("N");

  EXPECT_EQ(run_vesksolo(machine), 0);
  EXPECT_EQ(platform.last_words(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CurrentFolder,
    ::testing::Values(FolderCase{"Unwritable",
                                 [](const fs::path& folder) {
                                   fs::permissions(folder,
                                                   fs::perms::owner_read | fs::perms::owner_exec);
                                 }},
                      FolderCase{
                          "Unsearchable",
                          [](const fs::path& folder) { fs::permissions(folder, fs::perms::none); }},
                      FolderCase{"Deleted", [](const fs::path& folder) { fs::remove(folder); }}),
    [](const ::testing::TestParamInfo<FolderCase>& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace vesk
