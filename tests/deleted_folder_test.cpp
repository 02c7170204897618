// A program started from a folder that has since been deleted still finds the other programs
// and its data file beside the executable, and nothing throws on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "display/program_files.h"

namespace vesk {
namespace {

TEST(DeletedCurrentFolder, ProgramsAndDataAreFoundBesideTheExecutable) {
  const auto original = std::filesystem::current_path();
  const auto doomed = std::filesystem::temp_directory_path() / "vesk-deleted-folder-test";
  std::filesystem::create_directories(doomed);
  ASSERT_EQ(::chdir(doomed.c_str()), 0);
  std::filesystem::remove(doomed);

  std::optional<std::filesystem::path> program;
  std::optional<std::filesystem::path> data;
  EXPECT_NO_THROW(program = find_program("VESKSOLO"));
  EXPECT_NO_THROW(data = find_data_file("VESKARON.DAT"));
  EXPECT_NO_THROW(executable_directory());
  ASSERT_EQ(::chdir(original.c_str()), 0);

  ASSERT_TRUE(program.has_value());
  EXPECT_EQ(program->parent_path(), executable_directory());
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->parent_path(), executable_directory());
}

}  // namespace
}  // namespace vesk
