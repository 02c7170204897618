#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "display/errors.h"
#include "display/program_files.h"
#include "display/sdl/program_start.h"
#include "display/sdl/sdl_platform.h"
#include "tests/support/temporary_folder.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

constexpr int kDescriptorLeftOpen = 7;

// A stand-in program: records how many arguments it got, the window hand-over, whether the
// caller's open file survived, and who it is.
void write_stand_in(const fs::path& path, const fs::path& marker, const std::string& who) {
  std::ofstream script(path);
  script << "#!/bin/sh\n"
         << "if [ -e /proc/$$/fd/" << kDescriptorLeftOpen << " ]; then files=open; "
         << "else files=closed; fi\n"
         << "echo \"" << who << " $# $files [$VESK_WINDOW]\" > '" << marker.string() << "'\n";
  script.close();
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

std::string read_all(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Runs `body` in a child process, which must replace itself; its exit status, or 53 when it
// threw error 53, 98 for anything else thrown, 97 when it returned.
int status_of_child(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      body();
    } catch (const ProgramError& error) {
      ::_exit(error.number() == kFileNotFound ? 53 : 98);
    } catch (...) {
      ::_exit(98);
    }
    ::_exit(97);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child's part: an open file left on descriptor 7, no hand-over, then the platform's
// start_program from `folder`.
void start_from(const fs::path& folder, const std::string& name) {
  const int file = ::open("/dev/null", O_RDONLY);
  ::dup2(file, kDescriptorLeftOpen);
  ::unsetenv("VESK_WINDOW");
  fs::current_path(folder);
  SdlPlatform platform;
  platform.start_program(name);
}

class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folder / "empty"); }
  void TearDown() override { fs::remove(beside); }

  const testing::TemporaryFolder temporary{"vesk-start"};
  const fs::path folder = temporary.path();
  const fs::path marker = folder / "marker.txt";
  // Beside this executable, where other test runs may look as well: a name of this process's.
  const std::string name = "VESKSTANDIN" + std::to_string(::getpid());
  const fs::path beside = executable_directory() / name;
};

TEST_F(ProgramStart, ReplacesTheProcessByTheProgramInTheCurrentFolder) {
  // Given a stand-in program in the current folder
  write_stand_in(folder / name, marker, "current");

  // When a child starts it by bare name
  const int status = status_of_child([&] { start_from(folder, name); });

  // Then the stand-in ran in the child's place, with no arguments and the files closed
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_all(marker), "current 0 closed []\n");
}

TEST_F(ProgramStart, FindsTheProgramBesideTheExecutable) {
  // Given a stand-in beside this executable only, and an empty current folder
  write_stand_in(beside, marker, "beside");

  // When a child starts it by bare name
  const int status = status_of_child([&] { start_from(folder / "empty", name); });

  // Then the one beside the executable ran
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_all(marker), "beside 0 closed []\n");
}

TEST_F(ProgramStart, PrefersTheCurrentFolder) {
  // Given a stand-in in both places
  write_stand_in(folder / name, marker, "current");
  write_stand_in(beside, marker, "beside");

  // When a child starts it
  const int status = status_of_child([&] { start_from(folder, name); });

  // Then the current folder's copy ran
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_all(marker), "current 0 closed []\n");
}

TEST_F(ProgramStart, MissingProgramIsErrorFiftyThreeAndNothingIsShutDown) {
  // Given a current folder without the program
  const testing::WorkingFolder inside(folder / "empty");
  SdlPlatform platform;
  bool shut_down = false;

  // When it is started, through the platform and through the hand-over itself
  try {
    platform.start_program("VESKNOSUCH");
    FAIL() << "start_program returned";
  } catch (const ProgramError& error) {
    // Then it is error 53 naming the program
    EXPECT_EQ(error.number(), kFileNotFound);
    EXPECT_STREQ(error.what(), "VESKNOSUCH NOT FOUND");
  }
  EXPECT_THROW(exec_program("VESKNOSUCH", [&] { shut_down = true; }), ProgramError);
  EXPECT_FALSE(shut_down);
}

TEST_F(ProgramStart, ProgramThatCannotBeStartedIsErrorFiftyThree) {
  // Given an executable file that is no program at all
  {
    std::ofstream garbage(folder / name);
    garbage << "this is not a program\n";
  }
  fs::permissions(folder / name, fs::perms::owner_all);

  // When a child starts it
  const int status = status_of_child([&] {
    fs::current_path(folder);
    bool shut_down = false;
    try {
      exec_program(name, [&] { shut_down = true; });
    } catch (const ProgramError& error) {
      const bool says_why =
          std::string(error.what()).find("CANNOT BE STARTED") != std::string::npos;
      ::_exit(shut_down && says_why && error.number() == kFileNotFound ? 53 : 96);
    }
  });

  // Then the exec fails with error 53 after the shut-down ran
  EXPECT_EQ(status, 53);
}

}  // namespace
}  // namespace vesk
