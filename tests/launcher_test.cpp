#include "launcher/launcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/errors.h"
#include "display/headless/headless_platform.h"
#include "display/machine.h"
#include "display/palette.h"
#include "display/program_files.h"
#include "launcher/title_lettering.h"
#include "launcher/title_screen.h"
#include "tests/support/last_words.h"
#include "tests/support/screen_probe.h"
#include "tests/support/temporary_folder.h"

namespace vesk {
namespace {

using testing::colour_box;
using testing::count_colour;
using testing::graphics_screen;
using testing::PixelBox;
using testing::text_row;
using testing::text_screen_blank;

// ---------------------------------------------------------------------------------------------
// The title screen's layout, as the launcher's screen is laid out (outline pixels included).

struct Rectangle {
  int left;
  int top;
  int right;
  int bottom;
  bool strictly_contains(int x, int y) const {
    return x > left && x < right && y > top && y < bottom;
  }
};

constexpr Rectangle kMenuFrame{70, 9, 245, 49};
constexpr Rectangle kTitleFrame{30, 57, 290, 97};
constexpr Rectangle kVersionFrame{90, 125, 220, 142};
constexpr Rectangle kBottomFrame{48, 165, 268, 182};
constexpr Rectangle kFrames[] = {kMenuFrame, kTitleFrame, kVersionFrame, kBottomFrame};

bool inside_a_frame(int x, int y) {
  return std::any_of(std::begin(kFrames), std::end(kFrames),
                     [&](const Rectangle& frame) { return frame.strictly_contains(x, y); });
}

// The finished title screen, as the launcher shows it while it waits for a key.
Screen launcher_title_screen() {
  HeadlessPlatform platform;
  Machine machine(platform);
  std::optional<Screen> shown;
  platform.then([&] { shown = machine.screen; });
  EXPECT_THROW(run_launcher(machine), ScriptEnded);
  EXPECT_TRUE(shown.has_value());
  return shown.value_or(Screen{});
}

// What a launcher glyph looks like in its box, row by row: "#" in the glyph's colour, "."
// black. Each is what its stroke string in the title screen's table draws.

// "1" and "I"
constexpr std::string_view kStroke = R"(
#
#
#
#
#
#
#
)";
constexpr std::string_view kTwo = R"(
.####.
#....#
.....#
....#.
...#..
..#...
.#....
######
)";
constexpr std::string_view kA = R"(
...#...
..#.#..
.#...#.
#.....#
#######
#.....#
#.....#
)";
constexpr std::string_view kB = R"(
######.
#.....#
#.....#
######.
#.....#
#.....#
######.
)";
constexpr std::string_view kC = R"(
.#####.
#.....#
#......
#......
#......
#.....#
.#####.
)";
constexpr std::string_view kD = R"(
######.
#.....#
#.....#
#.....#
#.....#
#.....#
######.
)";
constexpr std::string_view kE = R"(
#######
#......
#......
####...
#......
#......
#######
)";
constexpr std::string_view kL = R"(
#......
#......
#......
#......
#......
#......
#######
)";
constexpr std::string_view kM = R"(
#.....#
##...##
#.#.#.#
#..#..#
#.....#
#.....#
#.....#
)";
constexpr std::string_view kN = R"(
#.....#
##....#
#.#...#
#..#..#
#...#.#
#....##
#.....#
)";
constexpr std::string_view kO = R"(
.#####.
#.....#
#.....#
#.....#
#.....#
#.....#
.#####.
)";
constexpr std::string_view kP = R"(
######.
#.....#
#.....#
######.
#......
#......
#......
)";
constexpr std::string_view kR = R"(
######.
#.....#
#.....#
######.
#...#..
#....#.
#.....#
)";
constexpr std::string_view kS = R"(
.#####.
#.....#
#......
.#####.
......#
#.....#
.#####.
)";
constexpr std::string_view kT = R"(
#######
...#...
...#...
...#...
...#...
...#...
...#...
)";
constexpr std::string_view kU = R"(
#.....#
#.....#
#.....#
#.....#
#.....#
#.....#
.#####.
)";
constexpr std::string_view kV = R"(
#.....#
#.....#
#.....#
#.....#
.#...#.
..#.#..
...#...
)";
constexpr std::string_view kX = R"(
#.....#
.#...#.
..#.#..
...#...
..#.#..
.#...#.
#.....#
)";
constexpr std::string_view kY = R"(
#.....#
.#...#.
..#.#..
...#...
...#...
...#...
...#...
)";

// The rows of a picture written as above, one per line.
std::vector<std::string_view> rows_of(std::string_view picture) {
  std::vector<std::string_view> rows;
  for (std::size_t start = 0; start < picture.size();) {
    const std::size_t end = std::min(picture.find('\n', start), picture.size());
    if (end > start) {
      rows.push_back(picture.substr(start, end - start));
    }
    start = end + 1;
  }
  return rows;
}

// A glyph of the title screen: its picture with the top-left pixel of its box, and its colour.
struct PlacedPicture {
  const char* name;
  std::string_view picture;
  int left;
  int top;
  int colour;
};

const PlacedPicture kTitleGlyphs[] = {
    // Line 1: white "1", then light-green "PLAY COMPUTER", tops at y 15
    {"1", kStroke, 84, 15, kWhite},
    {"P of PLAY", kP, 99, 15, kLightGreen},
    {"L of PLAY", kL, 109, 15, kLightGreen},
    {"A of PLAY", kA, 119, 15, kLightGreen},
    {"Y of PLAY", kY, 129, 15, kLightGreen},
    {"C of COMPUTER", kC, 151, 15, kLightGreen},
    {"O of COMPUTER", kO, 161, 15, kLightGreen},
    {"M of COMPUTER", kM, 171, 15, kLightGreen},
    {"P of COMPUTER", kP, 181, 15, kLightGreen},
    {"U of COMPUTER", kU, 191, 15, kLightGreen},
    {"T of COMPUTER", kT, 201, 15, kLightGreen},
    {"E of COMPUTER", kE, 211, 15, kLightGreen},
    {"R of COMPUTER", kR, 221, 15, kLightGreen},
    // Line 2: white 8-row "2" at (79, 25), then light-green "PLAY BY MODEM", tops at y 26
    {"2 of the menu", kTwo, 79, 25, kWhite},
    {"P of PLAY", kP, 99, 26, kLightGreen},
    {"L of PLAY", kL, 109, 26, kLightGreen},
    {"A of PLAY", kA, 119, 26, kLightGreen},
    {"Y of PLAY", kY, 129, 26, kLightGreen},
    {"B of BY", kB, 151, 26, kLightGreen},
    {"Y of BY", kY, 161, 26, kLightGreen},
    {"M of MODEM", kM, 181, 26, kLightGreen},
    {"O of MODEM", kO, 191, 26, kLightGreen},
    {"D of MODEM", kD, 201, 26, kLightGreen},
    {"E of MODEM", kE, 211, 26, kLightGreen},
    {"last M of MODEM", kM, 221, 26, kLightGreen},
    // Line 3: white "ESC", then light-green "TO EXIT", tops at y 37
    {"E of ESC", kE, 109, 37, kWhite},
    {"S of ESC", kS, 119, 37, kWhite},
    {"C of ESC", kC, 129, 37, kWhite},
    {"T of TO", kT, 149, 37, kLightGreen},
    {"O of TO", kO, 158, 37, kLightGreen},
    {"E of EXIT", kE, 179, 37, kLightGreen},
    {"X of EXIT", kX, 189, 37, kLightGreen},
    {"I of EXIT", kStroke, 199, 37, kLightGreen},
    {"T of EXIT", kT, 203, 37, kLightGreen},
    // The version line: yellow "VERSION", tops at y 130, then white "2.2"
    {"V of VERSION", kV, 110, 130, kYellow},
    {"E of VERSION", kE, 120, 130, kYellow},
    {"R of VERSION", kR, 130, 130, kYellow},
    {"S of VERSION", kS, 140, 130, kYellow},
    {"I of VERSION", kStroke, 150, 130, kYellow},
    {"O of VERSION", kO, 154, 130, kYellow},
    {"N of VERSION", kN, 164, 130, kYellow},
    {"first 2 of 2.2", kTwo, 184, 130, kWhite},
    {"second 2 of 2.2", kTwo, 197, 130, kWhite},
};

// The single points after "1", "2" and in "2.2".
constexpr Point kListedPoints[] = {{88, 21}, {88, 32}, {193, 137}};

// The game's name: eight capitals 18 columns wide on rows 65 to 89, each with the left edge of
// its box; the first four red within x 40..137, the last four blue within x 165..248.
constexpr int kTitleTop = 65;
constexpr int kTitleBottom = 89;
constexpr int kTitleLetterColumns = 18;

struct PlacedTitleLetter {
  char name;
  int left;
  int colour;
};

constexpr PlacedTitleLetter kTitleName[] = {
    {'V', 54, kRed},   {'E', 76, kRed},   {'S', 98, kRed},   {'K', 120, kRed},
    {'A', 165, kBlue}, {'R', 187, kBlue}, {'O', 209, kBlue}, {'N', 231, kBlue},
};

// ---------------------------------------------------------------------------------------------
// Frames and fill

TEST(LauncherTitle, OnlyTheFourFrameInsidesStayBlackAfterTheFill) {
  // Given a cleared graphics screen
  Screen screen = graphics_screen();

  // When the frames are drawn and the outside is filled
  draw_title_frames(screen);

  // Then every pixel strictly inside a frame is black and every other one light blue
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int expected = inside_a_frame(x, y) ? kBlack : kLightBlue;
      if (screen.pixel(x, y) != expected && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{screen.pixel(x, y)};
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(LauncherTitle, LandmarksOfTheFramesAndTheFill) {
  struct Landmark {
    Point point;
    int colour;
    const char* where;
  };
  const Landmark landmarks[] = {
      {{0, 0}, kLightBlue, "top-left corner of the screen"},
      {{319, 199}, kLightBlue, "bottom-right corner of the screen"},
      {{1, 1}, kLightBlue, "where the fill starts"},
      {{160, 53}, kLightBlue, "between the menu and title frames"},
      {{160, 111}, kLightBlue, "between the title and version frames"},
      {{160, 154}, kLightBlue, "between the version and bottom frames"},
      {{20, 100}, kLightBlue, "left of every frame"},
      {{300, 190}, kLightBlue, "right of the bottom frame"},
      {{70, 9}, kLightBlue, "menu frame's pen point"},
      {{245, 49}, kLightBlue, "menu frame's far corner"},
      {{290, 97}, kLightBlue, "title frame's far corner"},
      {{220, 142}, kLightBlue, "version frame's far corner"},
      {{268, 182}, kLightBlue, "bottom frame's far corner"},
      {{71, 10}, kBlack, "inside the menu frame, top left"},
      {{244, 48}, kBlack, "inside the menu frame, bottom right"},
      {{31, 58}, kBlack, "inside the title frame, top left"},
      {{289, 96}, kBlack, "inside the title frame, bottom right"},
      {{91, 126}, kBlack, "inside the version frame, top left"},
      {{219, 141}, kBlack, "inside the version frame, bottom right"},
      {{49, 166}, kBlack, "inside the bottom frame, top left"},
      {{267, 181}, kBlack, "inside the bottom frame, bottom right"},
  };
  // Given the frames drawn and filled
  Screen screen = graphics_screen();
  draw_title_frames(screen);

  // Then each landmark has its colour
  for (const Landmark& landmark : landmarks) {
    EXPECT_EQ(screen.pixel(landmark.point.x, landmark.point.y), landmark.colour) << landmark.where;
  }
}

TEST(LauncherTitle, LetteringNeverTouchesTheLightBlueOutside) {
  // Given the finished title screen
  const Screen screen = launcher_title_screen();

  // Then everything outside the frame insides is still light blue
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!inside_a_frame(x, y) && screen.pixel(x, y) != kLightBlue) {
        ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// ---------------------------------------------------------------------------------------------
// Menu and version line

TEST(LauncherTitle, EachListedGlyphIsItsPictureInItsBoxAndItsColour) {
  // Given the finished title screen
  const Screen screen = launcher_title_screen();

  for (const PlacedPicture& glyph : kTitleGlyphs) {
    SCOPED_TRACE(std::string(glyph.name) + " at " + std::to_string(glyph.left) + ", " +
                 std::to_string(glyph.top));
    // Then its box shows its picture in its colour on black, and the pixels round the box are
    // black: nothing of it spills out
    const std::vector<std::string_view> picture = rows_of(glyph.picture);
    const int width = static_cast<int>(picture.front().size());
    const int height = static_cast<int>(picture.size());
    for (std::string_view row : picture) {
      ASSERT_EQ(static_cast<int>(row.size()), width) << "a picture of rows of one width";
    }
    int wrong = 0;
    for (int y = glyph.top - 1; y <= glyph.top + height; ++y) {
      for (int x = glyph.left - 1; x <= glyph.left + width; ++x) {
        const int row = y - glyph.top;
        const int column = x - glyph.left;
        const bool in_box = row >= 0 && row < height && column >= 0 && column < width;
        const bool set = in_box && picture[row][column] == '#';
        const int expected = set ? glyph.colour : kBlack;
        if (screen.pixel(x, y) != expected && ++wrong <= 3) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{screen.pixel(x, y)}
                        << ", not " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(LauncherTitle, PointsStandAloneOnTheBottomRowOfTheirLine) {
  // Given the finished title screen
  const Screen screen = launcher_title_screen();

  for (const Point& point : kListedPoints) {
    SCOPED_TRACE("point at " + std::to_string(point.x) + ", " + std::to_string(point.y));
    // Then the point is white and its eight neighbours are black
    EXPECT_EQ(screen.pixel(point.x, point.y), kWhite);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx != 0 || dy != 0) {
          EXPECT_EQ(screen.pixel(point.x + dx, point.y + dy), kBlack);
        }
      }
    }
  }
}

TEST(LauncherTitle, VersionNumberReachesOneRowBelowTheWord) {
  // Given the finished title screen
  const Screen screen = launcher_title_screen();

  // When the lowest yellow and white rows of the version frame are found
  int lowest_yellow = -1;
  int lowest_white = -1;
  for (int y = kVersionFrame.top; y <= kVersionFrame.bottom; ++y) {
    for (int x = kVersionFrame.left; x <= kVersionFrame.right; ++x) {
      if (screen.pixel(x, y) == kYellow) {
        lowest_yellow = y;
      }
      if (screen.pixel(x, y) == kWhite) {
        lowest_white = y;
      }
    }
  }

  // Then "VERSION" ends on row 136, and the digits and the point on row 137
  EXPECT_EQ(lowest_yellow, 136);
  EXPECT_EQ(lowest_white, 137);
  EXPECT_EQ(screen.pixel(184, 137), kWhite);  // the first "2"'s foot
  EXPECT_EQ(screen.pixel(202, 137), kWhite);  // the second "2"'s foot
}

TEST(LauncherTitle, BottomLineIsOneCentredWhiteLineInsideItsFrame) {
  // Given the finished title screen
  const Screen screen = launcher_title_screen();

  // When the white pixels inside the bottom frame are bounded
  int left = kScreenWidth;
  int right = -1;
  int top = kScreenHeight;
  int bottom = -1;
  int other = 0;
  for (int y = kBottomFrame.top + 1; y < kBottomFrame.bottom; ++y) {
    for (int x = kBottomFrame.left + 1; x < kBottomFrame.right; ++x) {
      const int colour = screen.pixel(x, y);
      if (colour == kWhite) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      } else if (colour != kBlack) {
        ++other;
      }
    }
  }

  // Then it is one row of 7-row capitals with tops at 170, centred to within a column
  EXPECT_EQ(other, 0);
  EXPECT_EQ(top, 170);
  EXPECT_EQ(bottom, 176);
  const int margin_left = left - (kBottomFrame.left + 1);
  const int margin_right = (kBottomFrame.right - 1) - right;
  EXPECT_GT(margin_left, 0);
  EXPECT_LE(std::abs(margin_left - margin_right), 1);
}

// ---------------------------------------------------------------------------------------------
// Title lettering

TEST(LauncherTitle, TitleLetteringStaysInItsHalves) {
  // Given the finished title screen
  const Screen screen = launcher_title_screen();

  // Then inside the title frame red lies only in x 40..137, blue only in x 165..248, both on
  // rows 65..89, and nothing else but black is there
  int red = 0;
  int blue = 0;
  for (int y = kTitleFrame.top + 1; y < kTitleFrame.bottom; ++y) {
    for (int x = kTitleFrame.left + 1; x < kTitleFrame.right; ++x) {
      const int colour = screen.pixel(x, y);
      if (colour == kRed) {
        ++red;
        EXPECT_TRUE(x >= 40 && x <= 137 && y >= 65 && y <= 89) << x << ", " << y;
      } else if (colour == kBlue) {
        ++blue;
        EXPECT_TRUE(x >= 165 && x <= 248 && y >= 65 && y <= 89) << x << ", " << y;
      } else {
        EXPECT_EQ(colour, kBlack) << x << ", " << y;
      }
    }
  }
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);
}

TEST(LauncherTitle, TitleIsEightCapitalsEighteenWideStandingOnRow89) {
  // Given the finished title screen
  const Screen screen = launcher_title_screen();

  // When the title frame's columns that hold lettering are grouped into letters
  struct Letter {
    int left = 0;
    int right = 0;
    int colour = 0;
  };
  std::vector<Letter> letters;
  for (int x = kTitleFrame.left + 1; x < kTitleFrame.right; ++x) {
    int colour = kBlack;
    for (int y = kTitleFrame.top + 1; y < kTitleFrame.bottom; ++y) {
      if (screen.pixel(x, y) != kBlack) {
        colour = screen.pixel(x, y);
      }
    }
    if (colour == kBlack) {
      continue;
    }
    if (!letters.empty() && letters.back().right == x - 1) {
      letters.back().right = x;
      EXPECT_EQ(letters.back().colour, colour) << "a letter of two colours at x " << x;
    } else {
      letters.push_back({x, x, colour});
    }
  }

  // Then there are four red and four blue letters, each 18 columns wide, 3 to 6 apart within
  // a half, each rising from row 89 to row 65 and starting at its top-left corner
  ASSERT_EQ(letters.size(), 8U);
  for (std::size_t index = 0; index < letters.size(); ++index) {
    const Letter& letter = letters[index];
    SCOPED_TRACE("letter " + std::to_string(index) + " at x " + std::to_string(letter.left));
    EXPECT_EQ(letter.colour, index < 4 ? kRed : kBlue);
    EXPECT_EQ(letter.right - letter.left + 1, kTitleLetterColumns);
    EXPECT_EQ(screen.pixel(letter.left, 65), letter.colour);
    bool on_top_row = false;
    bool on_bottom_row = false;
    for (int x = letter.left; x <= letter.right; ++x) {
      on_top_row = on_top_row || screen.pixel(x, 65) == letter.colour;
      on_bottom_row = on_bottom_row || screen.pixel(x, 89) == letter.colour;
    }
    EXPECT_TRUE(on_top_row);
    EXPECT_TRUE(on_bottom_row);
    if (index % 4 != 0) {
      const int gap = letter.left - letters[index - 1].right - 1;
      EXPECT_GE(gap, 3);
      EXPECT_LE(gap, 6);
    }
  }
}

TEST(LauncherTitle, EachTitleLetterFillsItsBoxInItsColour) {
  // Given the finished title screen
  const Screen screen = launcher_title_screen();

  for (const PlacedTitleLetter& letter : kTitleName) {
    SCOPED_TRACE(std::string(1, letter.name) + " at x " + std::to_string(letter.left));
    const PixelBox box{letter.left, kTitleTop, letter.left + kTitleLetterColumns - 1, kTitleBottom};
    // Then its colour reaches every edge of its box, from its top-left corner, and no further
    // in the title frame, one column beyond the box on either side included
    const PixelBox around{box.left - 1, kTitleFrame.top + 1, box.right + 1, kTitleFrame.bottom - 1};
    EXPECT_EQ(colour_box(screen, letter.colour, around), box);
    EXPECT_EQ(screen.pixel(box.left, box.top), letter.colour);
    // And nothing but its colour and black is in the box
    EXPECT_EQ(count_colour(screen, letter.colour, box) + count_colour(screen, kBlack, box),
              kTitleLetterColumns * (kTitleBottom - kTitleTop + 1));
  }
}

TEST(LauncherTitle, TheTitleFrameHoldsNothingButTheEightLetters) {
  // Given the finished title screen
  const Screen screen = launcher_title_screen();

  // Then every pixel inside the title frame outside the letters' boxes is black
  int wrong = 0;
  for (int y = kTitleFrame.top + 1; y < kTitleFrame.bottom; ++y) {
    for (int x = kTitleFrame.left + 1; x < kTitleFrame.right; ++x) {
      const bool in_a_letter =
          y >= kTitleTop && y <= kTitleBottom &&
          std::any_of(std::begin(kTitleName), std::end(kTitleName),
                      [&](const PlacedTitleLetter& letter) {
                        return x >= letter.left && x < letter.left + kTitleLetterColumns;
                      });
      if (!in_a_letter && screen.pixel(x, y) != kBlack && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{screen.pixel(x, y)};
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(LauncherTitle, TheTitleLettersAreStrokeStringsSpellingTheName) {
  // Given the lettering's strings, each drawn from its letter's top-left corner
  std::string name;
  for (const TitleLetter& letter : title_letters()) {
    SCOPED_TRACE(std::string(1, letter.character));
    name += letter.character;
    // Then each is made only of the eight moves and their counts
    EXPECT_EQ(std::string(letter.strokes).find_first_not_of("UDLREFGH0123456789 "),
              std::string::npos);
  }
  // And the letters spell the game's name
  EXPECT_EQ(name, "VESKARON");
}

// ---------------------------------------------------------------------------------------------
// The run: probe, signal, keys, hand-over

// Runs the test in a fresh temporary folder, holding stand-ins for the named programs.
class ProgramFolder {
 public:
  explicit ProgramFolder(std::initializer_list<const char*> programs) : inside_(folder_.path()) {
    for (const char* program : programs) {
      const auto path = folder_ / program;
      std::ofstream(path) << "#!/bin/sh\n";
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
  }

 private:
  testing::TemporaryFolder folder_{"veskaron"};
  testing::WorkingFolder inside_;
};

// A headless machine whose programs are looked up in the current folder only, so that a game
// program built beside the test binary does not count as present.
class CurrentFolderPlatform : public HeadlessPlatform {
 public:
  [[noreturn]] void start_program(std::string_view name) override {
    const auto here = std::filesystem::current_path();
    if (!find_program_in(name, here, here)) {
      throw ProgramError(kFileNotFound, std::string(name) + " NOT FOUND");
    }
    throw ProgramStarted{std::string(name)};
  }
};

enum class Ending { started, exited, still_waiting };

struct RunResult {
  Ending ending = Ending::still_waiting;
  std::string program;
  int status = -1;
};

RunResult run(Machine& machine) {
  try {
    const int status = run_launcher(machine);
    return {Ending::exited, "", status};
  } catch (const ProgramStarted& started) {
    return {Ending::started, started.name, -1};
  } catch (const ScriptEnded&) {
    return {Ending::still_waiting, "", -1};
  }
}

struct KeyCase {
  const char* name;
  std::vector<std::string> keys;
  Ending ending;
  const char* program;
};

class LauncherKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(LauncherKeys, ChoosesOnlyOnOneTwoAndEscape) {
  // Given the title screen with stand-ins for both game programs in the current folder
  const ProgramFolder folder({"VESKSOLO", "VESKLINK"});
  HeadlessPlatform platform;
  Machine machine(platform);
  for (const std::string& key : GetParam().keys) {
    platform.press(key);
  }

  // When the keys are pressed
  const RunResult result = run(machine);

  // Then the launcher hands over, ends, or keeps waiting as the keys say
  EXPECT_EQ(result.ending, GetParam().ending);
  EXPECT_EQ(result.program, GetParam().program);
  if (result.ending == Ending::still_waiting) {
    EXPECT_EQ(machine.screen.mode(), ScreenMode::graphics);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, LauncherKeys,
    ::testing::Values(
        KeyCase{"One", {"1"}, Ending::started, "VESKSOLO"},
        KeyCase{"Two", {"2"}, Ending::started, "VESKLINK"},
        KeyCase{"Escape", {"\x1b"}, Ending::exited, ""},
        KeyCase{"Letters", {"x", "X", "q", "Q", "S"}, Ending::still_waiting, ""},
        KeyCase{"OtherDigits", {"3", "0", "9"}, Ending::still_waiting, ""},
        KeyCase{"ExtendedKeys",
                {std::string("\0H", 2), std::string("\0;", 2), std::string("\0O", 2),
                 std::string("\0\x02", 2)},
                Ending::still_waiting,
                ""},
        KeyCase{"EnterTabBackspaceBlank", {"\r", "\t", "\b", " "}, Ending::still_waiting, ""},
        KeyCase{"IgnoredKeysThenTwo",
                {"x", "\r", std::string("\0H", 2), "2", "1"},
                Ending::started,
                "VESKLINK"},
        KeyCase{"IgnoredKeysThenEscape", {"3", "\x1b", "1"}, Ending::exited, ""}),
    [](const ::testing::TestParamInfo<KeyCase>& case_info) {
      return std::string(case_info.param.name);
    });

TEST(LauncherRun, EscapeEndsOnAClearedTextScreenWithStatusZero) {
  // Given the title screen
  HeadlessPlatform platform;
  Machine machine(platform);
  platform.press("\x1b");

  // When Esc is pressed
  const RunResult result = run(machine);

  // Then the launcher ends with status 0 on a cleared text screen and no last words
  EXPECT_EQ(result.ending, Ending::exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(machine.screen.mode(), ScreenMode::text);
  EXPECT_TRUE(text_screen_blank(machine.screen));
  EXPECT_EQ(machine.screen.text_cursor(), (Point{1, 1}));
  EXPECT_EQ(platform.last_words(), "");
}

TEST(LauncherRun, QueuesTheTitleSignalOnceTheTitleIsDrawn) {
  // Given the launcher waiting at its menu
  HeadlessPlatform platform;
  Machine machine(platform);
  std::size_t tones_when_waiting = 0;
  platform.then([&] { tones_when_waiting = platform.tones().size(); });

  // When it has drawn the title
  run(machine);

  // Then the three tones were queued, in order, without waiting for any of them
  ASSERT_EQ(platform.tones().size(), 3U);
  EXPECT_EQ(tones_when_waiting, 3U);
  const std::pair<int, float> expected[] = {{3000, 30.0F}, {4000, 35.0F}, {3000, 30.0F}};
  for (std::size_t index = 0; index < 3; ++index) {
    EXPECT_EQ(platform.tones()[index].frequency_hz, expected[index].first);
    EXPECT_FLOAT_EQ(platform.tones()[index].duration_ticks, expected[index].second);
    EXPECT_LT(platform.tones()[index].queued_at_ms, kTickMs);
  }
}

TEST(LauncherRun, OnePressedDuringTheSignalStartsTheGameAtOnce) {
  // Given stand-ins for the game programs and the title signal sounding
  const ProgramFolder folder({"VESKSOLO", "VESKLINK"});
  HeadlessPlatform platform;
  Machine machine(platform);
  platform.pause(200).type("1");

  // When "1" is pressed 200 ms into the first tone
  const RunResult result = run(machine);

  // Then the solo game starts long before the first tone, let alone the signal, is over
  EXPECT_EQ(result.ending, Ending::started);
  EXPECT_EQ(result.program, "VESKSOLO");
  ASSERT_EQ(platform.tones().size(), 3U);
  EXPECT_LT(platform.now_ms(), 30 * kTickMs);
}

struct MissingCase {
  const char* key;
  const char* present;
  const char* report;
};

class LauncherMissingProgram : public ::testing::TestWithParam<MissingCase> {};

TEST_P(LauncherMissingProgram, EndsWithTheErrorReport) {
  // Given a folder holding only the other game program
  const ProgramFolder folder({GetParam().present});
  CurrentFolderPlatform platform;
  Machine machine(platform);
  bool back_at_menu = false;
  platform.type(GetParam().key).then([&] { back_at_menu = true; }).type("\x1b");

  // When the missing program's key is pressed
  const RunResult result = run(machine);

  // Then the launcher ends at once with the generic report and status 1
  EXPECT_EQ(result.ending, Ending::exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(back_at_menu);
  EXPECT_EQ(machine.screen.mode(), ScreenMode::text);
  EXPECT_EQ(text_row(machine.screen, 1), GetParam().report);
  EXPECT_EQ(platform.last_words(), std::string(GetParam().report) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, LauncherMissingProgram,
    ::testing::Values(MissingCase{"1", "VESKLINK", "ERROR 53: VESKSOLO NOT FOUND"},
                      MissingCase{"2", "VESKSOLO", "ERROR 53: VESKLINK NOT FOUND"}),
    [](const ::testing::TestParamInfo<MissingCase>& case_info) {
      return std::string(case_info.param.key) == "1" ? "SoloMissing" : "LinkMissing";
    });

TEST(LauncherRun, WithoutAGraphicsDisplayAsksForEgaOrVgaInYellow) {
  // Given a machine without a graphics display
  HeadlessPlatform platform;
  platform.set_display_available(false);
  Machine machine(platform);
  platform.type("1");

  // When the launcher starts
  const RunResult result = run(machine);

  // Then it ends with status 1 on a text screen showing only the message, in yellow
  EXPECT_EQ(result.ending, Ending::exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(machine.screen.mode(), ScreenMode::text);
  const std::string message(testing::kGraphicsRequired);
  EXPECT_EQ(text_row(machine.screen, 1), message);
  for (int column = 1; column <= static_cast<int>(message.size()); ++column) {
    EXPECT_EQ(machine.screen.cell(1, column).foreground, kYellow) << "column " << column;
  }
  for (int row = 2; row <= kTextRows; ++row) {
    EXPECT_EQ(text_row(machine.screen, row), "") << "row " << row;
  }
  EXPECT_EQ(platform.last_words(), message + "\n");
  EXPECT_TRUE(platform.tones().empty());
  EXPECT_EQ(platform.key_polls(), 0);
}

}  // namespace
}  // namespace vesk
