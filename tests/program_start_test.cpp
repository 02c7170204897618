/*
 * Checks how programs are found by name and what becomes of an error raised while one runs. The
 * lookup tests put files in temporary folders and compare the path found, or expect none. The trap
 * tests run a lambda on a headless machine and look at the status, the screen and the platform's
 * last words, or expect the exception to come out again. The last test asks the machine itself for
 * a program, first missing and then present in the working folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "display/error_trap.h"
#include "display/headless/headless_platform.h"
#include "display/program_files.h"
#include "tests/support/last_words.h"
#include "tests/support/temporary_folder.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using testing::error_report;
using testing::kGraphicsRequired;
using testing::last_words_of;
using testing::TemporaryFolder;
using testing::WorkingFolder;

// The stream is a temporary, so the script is written and closed before its permissions change.
// Without the execute bit in owner_all the lookup would pass over it.
void add_program(const TemporaryFolder& folder, const std::string& name) {
  std::ofstream(folder / name) << "#!/bin/sh\nexit 0\n";
  fs::permissions(folder / name, fs::perms::owner_all);
}

TEST(ProgramLookup, CurrentDirectoryFirstThenBesideTheExecutable) {
  const TemporaryFolder current;
  const TemporaryFolder beside;
  add_program(beside, "VESKSOLO");
  EXPECT_EQ(find_program_in("VESKSOLO", current.path(), beside.path()), beside / "VESKSOLO");
  add_program(current, "VESKSOLO");
  EXPECT_EQ(find_program_in("VESKSOLO", current.path(), beside.path()), current / "VESKSOLO");
  EXPECT_FALSE(find_program_in("VESKLINK", current.path(), beside.path()));
}

TEST(ProgramLookup, OnlyBareNamesAreLookedUp) {
  const TemporaryFolder current;
  add_program(current, "VESKSOLO");
  // Joined to a folder, the empty name and the dots give directories, and an absolute path
  // replaces the folder altogether, so plain joining would accept /bin/sh.
  for (const char* name : {"", "../VESKSOLO", "/bin/sh", ".", ".."}) {
    EXPECT_FALSE(find_program_in(name, current.path(), current.path())) << name;
  }
}

TEST(ProgramLookup, AFileThatCannotRunIsNotAProgram) {
  const TemporaryFolder current;
  std::ofstream(current / "VESKSOLO") << "data";
  fs::permissions(current / "VESKSOLO", fs::perms::owner_read);
  EXPECT_FALSE(find_program_in("VESKSOLO", current.path(), current.path()));
}

TEST(ProgramLookup, AFolderThatCouldNotBeNamedIsNotTheCurrentOne) {
  // Given a current folder holding the program and, one level up, an installation's data
  const TemporaryFolder root;
  const fs::path current = root / "bin";
  fs::create_directories(current);
  fs::create_directories(root / "share" / "veskaron");
  std::ofstream(root / "share" / "veskaron" / "VESKSTANDIN.DAT") << "data\r\n";
  // An empty path joined with a name is just the name, which resolves against the working folder.
  // Being inside bin puts the script exactly where such a lookup would find it.
  const WorkingFolder inside(current);
  std::ofstream(current / "VESKSTANDIN") << "#!/bin/sh\n";
  fs::permissions(current / "VESKSTANDIN", fs::perms::owner_all);

  // When both folders to search are empty paths, as for a deleted current folder
  // Then neither lookup searches the current folder, or places relative to it, instead
  EXPECT_FALSE(find_program_in("VESKSTANDIN", fs::path(), fs::path()));
  EXPECT_FALSE(find_data_file_in("VESKSTANDIN.DAT", fs::path(), fs::path()));
}

TEST(ErrorTrap, GraphicsMissingGivesTheYellowMessageAndStatusOne) {
  HeadlessPlatform platform;
  platform.set_display_available(false);
  Machine machine(platform);
  const int status = run_with_error_trap(machine, [&] {
    // Throws for want of a display, so the 0 below is not reached and the status of 1 comes from
    // the trap.
    machine.set_screen_mode(7);
    return 0;
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(machine.screen.mode(), ScreenMode::text);
  EXPECT_EQ(platform.last_words(), last_words_of(kGraphicsRequired));
  EXPECT_EQ(machine.screen.cell(1, 1), (TextCell{'E', 14, 0}));
}

TEST(ErrorTrap, OtherErrorsGiveTheGenericReport) {
  HeadlessPlatform platform;
  Machine machine(platform);
  // The return type is spelled out because a body that only throws would be deduced as void.
  const int status = run_with_error_trap(machine, [&]() -> int {
    machine.set_screen_mode(7);
    throw ProgramError(kFileNotFound, "VESKARON.DAT NOT FOUND");
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(platform.last_words(), last_words_of(error_report(53, "VESKARON.DAT NOT FOUND")));
}

TEST(ErrorTrap, ScriptEndAndProgramExitPassThrough) {
  HeadlessPlatform platform;
  Machine machine(platform);
  // No key is scripted, so the read ends the script; the comparison only gives the lambda an int.
  EXPECT_THROW(run_with_error_trap(machine, [&] { return machine.read_key().empty() ? 0 : 1; }),
               ScriptEnded);
  EXPECT_THROW(run_with_error_trap(machine, []() -> int { throw ProgramExit{0}; }), ProgramExit);
}

TEST(HeadlessProgramStart, HandOverNeedsTheProgramToExist) {
  const TemporaryFolder current;
  const WorkingFolder inside(current.path());
  HeadlessPlatform platform;
  Machine machine(platform);
  try {
    machine.start_program("VESKSTANDIN");
    ADD_FAILURE();
  } catch (const ProgramError& error) {
    EXPECT_EQ(error.number(), kFileNotFound);
    EXPECT_STREQ(error.what(), "VESKSTANDIN NOT FOUND");
  }
  add_program(current, "VESKSTANDIN");
  try {
    machine.start_program("VESKSTANDIN");
  } catch (const ProgramStarted& started) {
    EXPECT_EQ(started.name, "VESKSTANDIN");
  }
}

}  // namespace
}  // namespace vesk
