#include "game/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/palette.h"
#include "game/battle_screen.h"
#include "tests/support/screen_probe.h"

namespace vesk {
namespace {

using testing::colour_box;
using testing::count_colour;
using testing::PixelBox;

constexpr PixelBox kSkillBoxInside{71, 2, 248, 50};
// The case's front edge and a little around it.
constexpr PixelBox kStrip{0, 176, 319, 199};

class SkillLevelBox : public ::testing::Test {
 protected:
  void SetUp() override { draw_skill_level_box(screen); }
  Screen screen = testing::graphics_screen();
};

TEST_F(SkillLevelBox, IsWhiteFrom70_1To249_51) {
  for (const Point& corner : {Point{70, 1}, {249, 1}, {70, 51}, {249, 51}, {71, 2}, {248, 50}}) {
    EXPECT_EQ(screen.pixel(corner.x, corner.y), kWhite) << corner.x << ", " << corner.y;
  }
  EXPECT_EQ(colour_box(screen, kWhite), (PixelBox{70, 1, 249, 51}));
}

TEST_F(SkillLevelBox, ArrowRunsFrom106ToItsStrokesEndAt210) {
  EXPECT_EQ(colour_box(screen, kRed), (PixelBox{106, 19, 210, 25}));
  EXPECT_EQ(screen.pixel(106, 22), kRed);
  EXPECT_EQ(screen.pixel(210, 22), kRed);
  for (int x = 211; x <= 212; ++x) {
    EXPECT_EQ(screen.pixel(x, 22), kWhite) << x;
  }
}

TEST_F(SkillLevelBox, DigitsAreTheTargetColumnLabelsInBlue) {
  EXPECT_EQ(colour_box(screen, kBlue), (PixelBox{106, 7, 209, 13}));
  EXPECT_EQ(screen.pixel(107, 7), kBlue);   // first point of the "0"
  EXPECT_EQ(screen.pixel(184, 13), kBlue);  // foot of the "7"
}

TEST_F(SkillLevelBox, HardAndEasyAreGreenAtTheirPens) {
  for (const Point& pen :
       {Point{75, 25}, {83, 25}, {91, 25}, {98, 25}, {213, 25}, {221, 25}, {229, 24}, {240, 22}}) {
    EXPECT_EQ(screen.pixel(pen.x, pen.y), kGreen) << pen.x << ", " << pen.y;
  }
  EXPECT_EQ(colour_box(screen, kGreen, {71, 2, 105, 50}), (PixelBox{75, 19, 103, 25}));
  EXPECT_EQ(colour_box(screen, kGreen, {211, 2, 248, 50}), (PixelBox{213, 19, 243, 25}));
}

TEST_F(SkillLevelBox, SkillLevelIsInBlackThirteenRowCapitals) {
  for (const Point& pen : {Point{100, 44},
                           {114, 46},
                           {126, 46},
                           {130, 46},
                           {142, 46},
                           {162, 46},
                           {174, 46},
                           {186, 34},
                           {200, 46},
                           {212, 46}}) {
    EXPECT_EQ(screen.pixel(pen.x, pen.y), kBlack) << pen.x << ", " << pen.y;
  }
  EXPECT_EQ(colour_box(screen, kBlack, kSkillBoxInside), (PixelBox{100, 34, 220, 46}));
}

TEST(SkillLevelBoxOnReplay, CoversTheOldBattleScreenInsideTheBox) {
  // Given the previous game's battle screen
  Screen screen = testing::graphics_screen();
  GameState state;
  draw_battle_screen_background(screen, state);
  complete_battle_screen(screen, state);
  // When the box is drawn over it
  draw_skill_level_box(screen);
  // Then none of the old board shows inside the box, and the old screen stays around it
  EXPECT_EQ(count_colour(screen, kLightCyan, kSkillBoxInside), 0);
  EXPECT_EQ(count_colour(screen, kYellow, kSkillBoxInside), 0);
  EXPECT_EQ(screen.pixel(102, 60), kLightCyan);
  EXPECT_EQ(screen.pixel(300, 30), kWhite);
}

TEST(SoundSwitch, OffWritesTwoFsAndOnBringsBackTheN) {
  // Given the key panel showing SOUND ON
  Screen screen = testing::graphics_screen();
  draw_battle_screen_background(screen, GameState{});
  const Screen sound_on = screen;
  // When sound is switched off
  show_sound_switch(screen, false);
  // Then "OFF" ends the word: two blue F's, the N's diagonal gone
  for (const Point& pixel :
       {Point{305, 39}, {309, 39}, {305, 45}, {307, 42}, {312, 39}, {316, 39}, {312, 45}}) {
    EXPECT_EQ(screen.pixel(pixel.x, pixel.y), kBlue) << pixel.x << ", " << pixel.y;
  }
  for (const Point& pixel : {Point{308, 42}, {311, 45}, {310, 44}}) {
    EXPECT_EQ(screen.pixel(pixel.x, pixel.y), kWhite) << pixel.x << ", " << pixel.y;
  }
  EXPECT_EQ(colour_box(screen, kBlue, {303, 37, 319, 47}), (PixelBox{305, 39, 316, 45}));
  // When it is switched on again
  show_sound_switch(screen, true);
  // Then the panel is as it was
  EXPECT_EQ(screen.pixel(311, 45), kBlue);
  EXPECT_EQ(screen.pixel(316, 39), kWhite);
  EXPECT_EQ(screen.pixels(), sound_on.pixels());
}

TEST(TurnSign, SwitchingLeavesOnlyTheNewSign) {
  constexpr PixelBox kSignArea{250, 66, 319, 88};
  // Given "YOUR TURN" shown
  Screen screen = testing::graphics_screen();
  show_turn_sign(screen, Turn::player);
  const Screen your_turn = screen;
  EXPECT_EQ(colour_box(screen, kWhite), (PixelBox{250, 69, 318, 75}));
  // When the computer's turn begins
  show_turn_sign(screen, Turn::computer);
  // Then "ENEMY" over "TURN" stands in yellow and nothing of "YOUR TURN" is left
  EXPECT_EQ(count_colour(screen, kWhite, kSignArea), 0);
  EXPECT_EQ(colour_box(screen, kYellow), (PixelBox{268, 69, 306, 85}));
  EXPECT_EQ(screen.pixel(268, 75), kYellow);
  EXPECT_EQ(screen.pixel(274, 85), kYellow);
  // When the player's turn begins again
  show_turn_sign(screen, Turn::player);
  // Then only the pixels of "YOUR TURN" are lit
  EXPECT_EQ(count_colour(screen, kYellow, kSignArea), 0);
  EXPECT_EQ(screen.pixels(), your_turn.pixels());
}

TEST(TurnSign, FirstSignOfAGameErasesNothingElse) {
  Screen screen = testing::graphics_screen();
  show_turn_sign(screen, Turn::computer);
  EXPECT_EQ(count_colour(screen, kYellow) + count_colour(screen, kBlack),
            kScreenWidth * kScreenHeight);
  for (const Point& pen : {Point{268, 75},
                           {276, 75},
                           {284, 75},
                           {292, 75},
                           {303, 75},
                           {274, 85},
                           {279, 79},
                           {287, 85},
                           {295, 85}}) {
    EXPECT_EQ(screen.pixel(pen.x, pen.y), kYellow) << pen.x << ", " << pen.y;
  }
}

struct StripLineCase {
  const char* name;
  std::function<void(Screen&)> write;
  PixelBox box;
  int question_x;  // the point under the question mark's hook
  int slash_x;     // the slash's first column, the Y's last
};

class StripLine : public ::testing::TestWithParam<StripLineCase> {
 protected:
  void SetUp() override {
    draw_battle_screen_background(screen, GameState{});
    GetParam().write(screen);
  }
  Screen screen = testing::graphics_screen();
};

TEST_P(StripLine, StandsOnTheMessageStripInRed) {
  EXPECT_EQ(colour_box(screen, kRed, kStrip), GetParam().box);
}

TEST_P(StripLine, QuestionMarkIsAPointUnderItsHook) {
  const int x = GetParam().question_x;
  EXPECT_EQ(screen.pixel(x, 191), kRed);
  EXPECT_EQ(screen.pixel(x, 190), kBlue);
  EXPECT_EQ(screen.pixel(x, 189), kRed);
  EXPECT_EQ(colour_box(screen, kRed, {x - 3, 185, x + 3, 189}), (PixelBox{x - 3, 185, x + 3, 189}));
}

TEST_P(StripLine, SlashBoxStartsOnTheLastColumnOfY) {
  const int x = GetParam().slash_x;
  EXPECT_EQ(screen.pixel(x, 185), kRed);      // the Y's right arm
  EXPECT_EQ(screen.pixel(x, 191), kRed);      // the slash's foot
  EXPECT_EQ(screen.pixel(x + 6, 185), kRed);  // the slash's top
  for (int y = 185; y <= 191; ++y) {
    EXPECT_EQ(screen.pixel(x + 7, y), kBlue) << y;  // one empty column before the N
  }
  EXPECT_EQ(screen.pixel(x + 8, 191), kRed);
}

INSTANTIATE_TEST_SUITE_P(
    MessageStrip, StripLine,
    ::testing::Values(StripLineCase{"WinLine", write_win_line, {30, 185, 290, 191}, 259, 276},
                      StripLineCase{"DefeatLine", write_defeat_line, {30, 185, 286, 191}, 255, 272},
                      StripLineCase{
                          "Question", write_play_again_question, {110, 185, 210, 191}, 179, 196}),
    [](const ::testing::TestParamInfo<StripLineCase>& param_info) {
      return std::string(param_info.param.name);
    });

class MessageStrip : public ::testing::Test {
 protected:
  void SetUp() override { draw_battle_screen_background(screen, GameState{}); }
  Screen screen = testing::graphics_screen();
};

TEST_F(MessageStrip, WinLineDashAndRaisedS) {
  write_win_line(screen);
  // The dash "R4" with its pen at (179, 188)
  for (int x = 179; x <= 183; ++x) {
    EXPECT_EQ(screen.pixel(x, 188), kRed) << x;
  }
  EXPECT_EQ(screen.pixel(178, 188), kBlue);
  EXPECT_EQ(screen.pixel(184, 188), kBlue);
  // The S with its pen at (121, 190)
  EXPECT_EQ(screen.pixel(121, 190), kRed);
  EXPECT_EQ(colour_box(screen, kRed, {120, 184, 128, 192}), (PixelBox{121, 185, 127, 191}));
}

TEST_F(MessageStrip, DefeatLineUHangsFromItsTopPen) {
  write_defeat_line(screen);
  EXPECT_EQ(screen.pixel(45, 185), kRed);
  EXPECT_EQ(screen.pixel(45, 190), kRed);
  EXPECT_EQ(screen.pixel(45, 191), kBlue);
  EXPECT_EQ(screen.pixel(51, 185), kRed);
  for (int x = 46; x <= 50; ++x) {
    EXPECT_EQ(screen.pixel(x, 191), kRed) << x;
  }
}

TEST_F(MessageStrip, MovingIntoPositionIsErasedInBlue) {
  // When the line is written in red
  write_moving_into_position(screen, kRed);
  // Then it runs from the E at 55 to the N at 255
  EXPECT_EQ(colour_box(screen, kRed, kStrip), (PixelBox{55, 185, 261, 191}));
  // When it is written again in blue
  write_moving_into_position(screen, kBlue);
  // Then the strip is plain blue again
  EXPECT_EQ(count_colour(screen, kRed, kStrip), 0);
  EXPECT_EQ(count_colour(screen, kBlue, {3, 181, 316, 194}), 314 * 14);
}

TEST_F(MessageStrip, WinLineIsWrittenOnce) {
  // Given the win line written and the end-line flag set
  GameState state;
  write_win_line(screen);
  state.end_line_written = true;
  const Screen after_win = screen;
  // When the play-again step shows its question
  show_play_again_question(screen, state);
  // Then nothing is written over the win line
  EXPECT_EQ(screen.pixels(), after_win.pixels());
}

TEST_F(MessageStrip, QuestionStandsAloneAfterAQuit) {
  // Given a game ended by the quit key: no end line
  GameState state;
  // When the play-again step shows its question
  show_play_again_question(screen, state);
  // Then "PLAY AGAIN? Y/N" is centred on the strip
  EXPECT_EQ(colour_box(screen, kRed, kStrip), (PixelBox{110, 185, 210, 191}));
}

class Reveal : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int square = 0; square < 100; ++square) {
      state.target_points[square] = target_board_point(square / 10, square % 10);
    }
  }
  Screen screen = testing::graphics_screen();
  GameState state;
};

TEST_F(Reveal, ShipSquaresNotFiredAtShowTheirClassLetters) {
  // Given a C at A0, a P at J9 and a B square already hit at E5
  state.computer_grid[0] = 'C';
  state.computer_grid[99] = 'P';
  state.computer_grid[45] = kFiredAt;
  mark_target_shot(screen, state, 45, true);
  // When the fleet is revealed
  reveal_computer_fleet(screen, state);
  // Then each letter stands in its square's cell, its pen 3 above the point
  EXPECT_EQ(screen.pixel(108, 17), kYellow);
  EXPECT_EQ(colour_box(screen, kYellow, {102, 15, 112, 23}), (PixelBox{104, 17, 111, 22}));
  EXPECT_EQ(colour_box(screen, kYellow, {201, 96, 211, 104}), (PixelBox{203, 98, 210, 103}));
  // And the hit square keeps its red disc
  EXPECT_EQ(count_colour(screen, kYellow, {157, 51, 167, 59}), 0);
  EXPECT_EQ(screen.pixel(163, 56), kRed);
  EXPECT_EQ(count_colour(screen, kYellow), count_colour(screen, kYellow, {104, 17, 111, 22}) +
                                               count_colour(screen, kYellow, {203, 98, 210, 103}));
}

TEST_F(Reveal, EveryClassHasItsLetter) {
  const char letters[] = {'C', 'B', 'S', 'D', 'P'};
  for (int index = 0; index < 5; ++index) {
    state.computer_grid[index * 2] = static_cast<CellCode>(letters[index]);
  }
  reveal_computer_fleet(screen, state);
  for (int index = 0; index < 5; ++index) {
    const ScreenPoint point = state.target_points[index * 2];
    EXPECT_EQ(colour_box(screen, kYellow, {point.x - 5, point.y - 4, point.x + 5, point.y + 4}),
              (PixelBox{point.x - 4, point.y - 3, point.x + 3, point.y + 2}))
        << letters[index];
  }
}

TEST_F(Reveal, EmptyGridRevealsNothing) {
  reveal_computer_fleet(screen, state);
  EXPECT_EQ(count_colour(screen, kYellow), 0);
}

}  // namespace
}  // namespace vesk
