#include "display/screenshot_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vesk {
namespace {

namespace fs = std::filesystem;

struct NameCase {
  std::vector<std::string> existing;
  std::optional<std::string> next;
};

void PrintTo(const NameCase& example, std::ostream* out) {
  *out << example.existing.size() << " files, next " << example.next.value_or("none");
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
    ::testing::Values(NameCase{{}, "VESK0001.PNG"},
                      NameCase{{"README.md", "VESKARON.DAT"}, "VESK0001.PNG"},
                      NameCase{{"VESK0001.PNG"}, "VESK0002.PNG"},
                      NameCase{{"VESK0001.PNG", "VESK0003.PNG"}, "VESK0004.PNG"},
                      NameCase{{"vesk0041.png"}, "VESK0042.PNG"},
                      NameCase{{"VESK0009.PNG.partial", "VESK12.PNG", "VESKABCD.PNG"},
                               "VESK0001.PNG"},
                      NameCase{{"VESK9999.PNG", "VESK0001.PNG"}, "VESK0002.PNG"},
                      NameCase{all_numbers_but(5000), "VESK5000.PNG"},
                      NameCase{all_numbers_but(0), std::nullopt}));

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

}  // namespace
}  // namespace vesk
