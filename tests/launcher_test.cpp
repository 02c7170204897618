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

Screen blank_graphics_screen() {
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  return screen;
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

// A launcher glyph as the title screen places it: stroke string, box, pen offset, colour.
struct ListedGlyph {
  const char* strokes;
  int left;
  int top;
  int width;
  int height;
  int pen_dx;
  int pen_dy;
  int colour;
};

constexpr const char* kP = "D6 U6 R5 F D G L5";
constexpr const char* kL = "D6 R6";
constexpr const char* kA = "U3 E3 F3 D L6 R6 D2";
constexpr const char* kY = "F3 D3 U3 E3";
constexpr const char* kE = "R6 L6 D3 R3 L3 D3 R6";
constexpr const char* kT = "R6 L3 D6";
constexpr const char* kC = "H L4 G D4 F R4 E";
constexpr const char* kTopO = "R4 F D4 G L4 H U4 E";
constexpr const char* kTopM = "D6 U6 F3 E3 D6";
constexpr const char* kFootM = "U6 F3 E3 D6";
constexpr const char* kTwo = "E R3 F D G5 R5";

const ListedGlyph kListedGlyphs[] = {
    // "1." and "PLAY COMPUTER"
    {"D6", 84, 15, 1, 7, 0, 0, kWhite},
    {kP, 99, 15, 7, 7, 0, 0, kLightGreen},
    {kL, 109, 15, 7, 7, 0, 0, kLightGreen},
    {kA, 119, 15, 7, 7, 0, 6, kLightGreen},
    {kY, 129, 15, 7, 7, 0, 0, kLightGreen},
    {kC, 151, 15, 7, 7, 6, 1, kLightGreen},
    {"H L4 G D4 F R4 E U4", 161, 15, 7, 7, 6, 1, kLightGreen},
    {kFootM, 171, 15, 7, 7, 0, 6, kLightGreen},
    {kP, 181, 15, 7, 7, 0, 0, kLightGreen},
    {"D5 F R4 E U5", 191, 15, 7, 7, 0, 0, kLightGreen},
    {kT, 201, 15, 7, 7, 0, 0, kLightGreen},
    {kE, 211, 15, 7, 7, 0, 0, kLightGreen},
    {"D6 U6 R5 F D G L4 R2 F3", 221, 15, 7, 7, 0, 0, kLightGreen},
    // "2." and "PLAY BY MODEM"
    {kTwo, 79, 25, 6, 8, 0, 1, kWhite},
    {kP, 99, 26, 7, 7, 0, 0, kLightGreen},
    {kL, 109, 26, 7, 7, 0, 0, kLightGreen},
    {kA, 119, 26, 7, 7, 0, 6, kLightGreen},
    {kY, 129, 26, 7, 7, 0, 0, kLightGreen},
    {"R5 F D G L5 R5 F D G L5 U6", 151, 26, 7, 7, 0, 0, kLightGreen},
    {kY, 161, 26, 7, 7, 0, 0, kLightGreen},
    {kTopM, 181, 26, 7, 7, 0, 0, kLightGreen},
    {kTopO, 191, 26, 7, 7, 1, 0, kLightGreen},
    {"R5 F D4 G L5 U6", 201, 26, 7, 7, 0, 0, kLightGreen},
    {kE, 211, 26, 7, 7, 0, 0, kLightGreen},
    {kFootM, 221, 26, 7, 7, 0, 6, kLightGreen},
    // "ESC TO EXIT"
    {kE, 109, 37, 7, 7, 0, 0, kWhite},
    {"H L4 G D F R4 F D G L4 H", 119, 37, 7, 7, 6, 1, kWhite},
    {kC, 129, 37, 7, 7, 6, 1, kWhite},
    {kT, 149, 37, 7, 7, 0, 0, kLightGreen},
    {kTopO, 158, 37, 7, 7, 1, 0, kLightGreen},
    {kE, 179, 37, 7, 7, 0, 0, kLightGreen},
    {"F6 H3 E3 G6", 189, 37, 7, 7, 0, 0, kLightGreen},
    {"D6", 199, 37, 1, 7, 0, 0, kLightGreen},
    {kT, 203, 37, 7, 7, 0, 0, kLightGreen},
    // "VERSION 2.2"
    {"D3 F3 E3 U3", 110, 130, 7, 7, 0, 0, kYellow},
    {kE, 120, 130, 7, 7, 0, 0, kYellow},
    {"D6 U6 R5 F D1 G L5 R3 F3", 130, 130, 7, 7, 0, 0, kYellow},
    {"F R4 E U H L4 H U E R4 F", 140, 130, 7, 7, 0, 5, kYellow},
    {"D6", 150, 130, 1, 7, 0, 0, kYellow},
    {"E R4 F D4 G L4 H U4", 154, 130, 7, 7, 0, 1, kYellow},
    {"D6 U6 F6 U6", 164, 130, 7, 7, 0, 0, kYellow},
    {kTwo, 184, 130, 6, 8, 0, 1, kWhite},
    {kTwo, 197, 130, 6, 8, 0, 1, kWhite},
};

// The single points after "1", "2" and in "2.2".
constexpr Point kListedPoints[] = {{88, 21}, {88, 32}, {193, 137}};

// ---------------------------------------------------------------------------------------------
// Frames and fill

TEST(LauncherTitle, OnlyTheFourFrameInsidesStayBlackAfterTheFill) {
  // Given a cleared graphics screen
  Screen screen = blank_graphics_screen();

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
  Screen screen = blank_graphics_screen();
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

TEST(LauncherTitle, EachListedGlyphSitsInItsBoxWithItsOwnPixels) {
  // Given the finished title screen
  const Screen screen = launcher_title_screen();

  for (const ListedGlyph& glyph : kListedGlyphs) {
    SCOPED_TRACE(std::string(glyph.strokes) + " at " + std::to_string(glyph.left) + ", " +
                 std::to_string(glyph.top));
    // Then the box holds exactly the pixels of the stroke string run from the pen point
    Screen alone = blank_graphics_screen();
    alone.set_colour(glyph.colour);
    alone.draw_shape(glyph.left + glyph.pen_dx, glyph.top + glyph.pen_dy, glyph.strokes);
    int left = kScreenWidth;
    int right = -1;
    int top = kScreenHeight;
    int bottom = -1;
    // (one pixel round the box included: nothing of the glyph's colour may spill into it)
    for (int y = glyph.top - 1; y <= glyph.top + glyph.height; ++y) {
      for (int x = glyph.left - 1; x <= glyph.left + glyph.width; ++x) {
        const bool in_box = x >= glyph.left && x < glyph.left + glyph.width && y >= glyph.top &&
                            y < glyph.top + glyph.height;
        const bool drawn = screen.pixel(x, y) == glyph.colour;
        if (in_box) {
          EXPECT_EQ(drawn, alone.pixel(x, y) == glyph.colour) << "at (" << x << ", " << y << ")";
        } else {
          EXPECT_FALSE(drawn) << "spills to (" << x << ", " << y << ")";
        }
        if (drawn) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    // And the pixels touch all four edges of the box
    EXPECT_EQ(left, glyph.left);
    EXPECT_EQ(right, glyph.left + glyph.width - 1);
    EXPECT_EQ(top, glyph.top);
    EXPECT_EQ(bottom, glyph.top + glyph.height - 1);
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
    EXPECT_EQ(letter.right - letter.left + 1, kTitleLetterWidth);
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

TEST(LauncherTitle, EachTitleLetterIsOneStrokeStringInsideItsBox) {
  for (const TitleLetter& letter : title_letters()) {
    SCOPED_TRACE(std::string(1, letter.character));
    // Given a letter's stroke string, made only of the eight moves and their counts
    EXPECT_EQ(std::string(letter.strokes).find_first_not_of("UDLREFGH0123456789 "),
              std::string::npos);

    // When it is drawn alone from its top-left corner
    Screen screen = blank_graphics_screen();
    screen.set_colour(letter.colour);
    screen.draw_shape(letter.left, kTitleLetterTop, letter.strokes);

    // Then it fills its 18 x 25 box edge to edge and sets nothing outside it
    int left = kScreenWidth;
    int right = -1;
    int top = kScreenHeight;
    int bottom = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (screen.pixel(x, y) != kBlack) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    EXPECT_EQ(left, letter.left);
    EXPECT_EQ(right, letter.left + kTitleLetterWidth - 1);
    EXPECT_EQ(top, kTitleLetterTop);
    EXPECT_EQ(bottom, kTitleLetterBottom);
    EXPECT_EQ(kTitleLetterBottom - kTitleLetterTop + 1, kTitleLetterHeight);
  }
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
