#include <gtest/gtest.h>

#include <algorithm>

#include "game/fleet_placement.h"
#include "tests/support/last_words.h"
#include "tests/support/screen_probe.h"
#include "tests/support/solo_run.h"

namespace vesk {
namespace {

using testing::count_colour;
using testing::kGraphicsRequired;
using testing::kPlacementAlongRows;
using testing::last_words_of;
using testing::PixelBox;
using testing::SoloRun;

TEST(SoloStart, FillsTheScreenLightBlueAndAsksForTheLevel) {
  SoloRun run;
  run.run();
  ASSERT_TRUE(run.script_ended);
  const Screen& screen = run.machine.screen;
  EXPECT_EQ(screen.mode(), ScreenMode::graphics);
  EXPECT_EQ(screen.pixel(0, 0), 9);
  EXPECT_EQ(screen.pixel(319, 199), 9);
  EXPECT_EQ(screen.pixel(71, 2), 15);  // inside the white level box
}

TEST(SoloStart, QuitKeysAtTheLevelQuestionEndTheProgram) {
  for (const char* key : {"q", "Q", "\x1b"}) {
    SoloRun run;
    run.platform.press(extended_key(72)).type("x").press(key);
    run.run();
    EXPECT_EQ(run.status, 0) << key;
    EXPECT_EQ(count_colour(run.machine.screen, 0), 320 * 200) << key;
  }
}

TEST(SoloStart, NoDisplayGivesTheGraphicsMessage) {
  SoloRun run;
  run.platform.set_display_available(false);
  run.run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.platform.last_words(), last_words_of(kGraphicsRequired));
}

TEST(SoloLevel, TheDigitSetsTheMissAllowanceAndDrawsTheBattleScreen) {
  SoloRun run;
  run.platform.type("7");
  run.run();
  EXPECT_EQ(run.state.skill_level, '7');
  EXPECT_EQ(run.state.miss_allowance, 75);
  EXPECT_EQ(run.state.fleet_points[99], (ScreenPoint{272, 175}));
  EXPECT_EQ(run.state.ship_being_placed, 1);
  EXPECT_EQ(run.machine.screen.pixel(300, 59), 12);  // the level digit
}

TEST(Placement, SecondKeyRulesByCharacterCode) {
  struct Case {
    int ship_class;
    const char* first;
    std::string second;
    bool accepted;
  };
  const Case cases[] = {
      {0, "0", "G", false}, {0, "G", "6", false},    {0, "F", "0", true},
      {0, "0", "F", true},  {0, "3", "4", false},    {0, "A", "B", false},
      {0, "3", "K", false}, {4, "9", "J", true},     {4, "J", "9", true},
      {3, "0", "I", true},  {3, "0", "J", false},    {3, "A", "8", true},
      {3, "A", "9", false}, {1, "A", "6", true},     {1, "A", "7", false},
      {2, "0", "H", true},  {0, "A", "S", false},    {4, "0", "S", false},
      {0, "A", "", false},  {4, "A", "\x1b", false}, {4, "0", extended_key(72), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(accepts_second_key(c.ship_class, c.first, c.second), c.accepted)
        << c.ship_class << " " << c.first << " " << c.second;
  }
}

TEST(Placement, KeyOrderChoosesTheDirection) {
  SoloRun run;
  run.platform.type("5").type("3a").type("a3");  // C down column 3, then B across it
  run.run();
  // C in column 3 from row A: 3, 13, 23, 33, 43.
  for (int square : {3, 13, 23, 33, 43}) {
    EXPECT_EQ(run.state.player_grid[square], 'C') << square;
  }
  EXPECT_EQ(run.state.ships[0].orientation, ShipOrientation::down_a_column);
  EXPECT_EQ(run.state.ships[0].drawing_key_square, 43);
  // B "A" then "3" crosses C at 3: refused, the counter stays on B.
  EXPECT_EQ(run.state.player_grid[4], kOpenWater);
  EXPECT_EQ(run.state.ship_being_placed, 2);
  EXPECT_EQ(run.state.ships[1].orientation, ShipOrientation::down_a_column);
}

TEST(Placement, AcceptsAlongARowAndLowerCase) {
  SoloRun run;
  run.platform.type("5").type("a3");
  run.run();
  for (int square : {3, 4, 5, 6, 7}) {
    EXPECT_EQ(run.state.player_grid[square], 'C') << square;
  }
  EXPECT_EQ(run.state.ships[0].orientation, ShipOrientation::along_a_row);
  EXPECT_EQ(run.state.ships[0].drawing_key_square, 3);
}

TEST(Placement, RefusedKeysLeaveTheFirstLabelRed) {
  SoloRun run;
  run.platform.type("5").type("0G");
  run.at_this_point([&] {
    // The fleet board's "0" label (first point at (107,106)) is red; "G" was refused.
    EXPECT_EQ(run.machine.screen.pixel(107, 106), 4);
    EXPECT_EQ(run.machine.screen.pixel(54, 148), 11);
  });
  run.platform.type("F");
  run.at_this_point([&] {
    EXPECT_EQ(run.machine.screen.pixel(107, 106), 11);  // restored
  });
  run.run();
  for (int square : {50, 60, 70, 80, 90}) {
    EXPECT_EQ(run.state.player_grid[square], 'C') << square;
  }
}

TEST(Placement, PCanStandOnTheLastSquare) {
  SoloRun run;
  run.platform.type("5").type("A0B0C0D0").type("9J");
  run.run();
  EXPECT_EQ(run.state.player_grid[99], 'P');
  EXPECT_EQ(run.state.ships[4].drawing_key_square, 99);
}

TEST(Placement, QuitRevealsNothingAndAsksTheQuestion) {
  for (const char* quit : {"Q", "\x1b"}) {
    SoloRun run;
    run.platform.type("5").type("A0").type("B").press(quit).type("N");
    run.run();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.state.quit_key, quit);
    EXPECT_EQ(run.state.player_grid[0], 'C');
    EXPECT_EQ(run.platform.tones().size(), 0U);
  }
}

// Fires at every square of the computer's fleet as soon as it is hidden.
void fire_at_every_ship(SoloRun& run) {
  run.at_this_point([&run] {
    for (int square : run.computer_ship_squares()) {
      run.platform.type(SoloRun::square_keys(square));
    }
    run.at_this_point([&run] {
      const Screen& screen = run.machine.screen;
      // The win line, once, and no short question over it; five C pegs, the fifth at 54.
      EXPECT_EQ(screen.pixel(30, 191), 4);
      EXPECT_EQ(screen.pixel(54, 16), 4);
      EXPECT_EQ(run.state.player_hits_total, 15);
      EXPECT_TRUE(run.state.end_line_written);
    });
    run.platform.type("N");
  });
}

TEST(SoloGame, ThePlayerWins) {
  SoloRun run;
  run.platform.type("9").type(kPlacementAlongRows);
  fire_at_every_ship(run);
  run.run();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.state.player_hits_total, 15);
  EXPECT_LT(run.state.computer_hits_total, 15);
  EXPECT_EQ(run.state.opening_side, Side::player);  // this game opened with the computer
}

TEST(SoloGame, TheComputerWinsAtLevelZeroWithAtMostFiveMisses) {
  SoloRun run;
  run.platform.type("0").type(kPlacementAlongRows);
  run.at_this_point([&run] {
    for (int square : run.computer_water_squares()) {
      run.platform.type(SoloRun::square_keys(square));
    }
  });
  run.run();
  ASSERT_TRUE(run.script_ended);  // at the play-again question
  EXPECT_EQ(run.state.computer_hits_total, 15);
  EXPECT_LE(run.state.computer_miss_count, 5);
  EXPECT_TRUE(run.state.end_line_written);
  const Screen& screen = run.machine.screen;
  EXPECT_EQ(screen.pixel(33, 191), 4);  // the defeat line's "Y"
  // The reveal: every computer ship square not fired at carries its yellow letter.
  int yellow = count_colour(screen, 14, PixelBox{92, 5, 212, 105});
  EXPECT_GT(yellow, 0);
}

TEST(SoloGame, QuitDuringATurnRevealsAndAsksOnly) {
  for (const char* quit : {"Q", "\x1b"}) {
    SoloRun run;
    run.platform.type("9").type(kPlacementAlongRows).type("A").press(quit);
    run.run();
    ASSERT_TRUE(run.script_ended);
    EXPECT_EQ(run.state.quit_key, quit);
    EXPECT_FALSE(run.state.end_line_written);
    const Screen& screen = run.machine.screen;
    EXPECT_EQ(screen.pixel(110, 191), 4);  // "PLAY AGAIN? Y/N" from x 110
    EXPECT_EQ(screen.pixel(33, 191), 1);   // no defeat line
    EXPECT_GT(count_colour(screen, 14, PixelBox{92, 5, 212, 105}), 0);
  }
}

TEST(SoloGame, ReplayOpensWithTheOtherSideAndKeepsTheTargetMode) {
  SoloRun run;
  run.platform.type("9").type(kPlacementAlongRows).type("Q");
  int misses_of_the_first_game = -1;
  run.at_this_point([&] {
    run.state.target_mode = TargetMode::chasing_submarine;
    misses_of_the_first_game = run.state.computer_miss_count;
  });
  run.platform.type("Y");
  run.at_this_point([&run] {
    EXPECT_EQ(run.state.player_grid[0], kOpenWater);
    EXPECT_EQ(run.state.computer_hits_total, 0);
  });
  run.platform.type("9").type(kPlacementAlongRows);
  run.at_this_point([&] {
    // The second game opens with the player: no computer shot yet, and the misses carry over.
    EXPECT_EQ(run.state.computer_hits_total, 0);
    EXPECT_EQ(run.state.computer_miss_count, misses_of_the_first_game);
    EXPECT_EQ(run.state.target_mode, TargetMode::chasing_submarine);
    EXPECT_EQ(run.state.opening_side, Side::computer);
  });
  run.run();
}

TEST(SoloGame, RepeatedSquareIsRefusedSilently) {
  SoloRun run;
  run.platform.type("9").type(kPlacementAlongRows);
  run.at_this_point([&run] {
    const int water = run.computer_water_squares().front();
    run.platform.type(SoloRun::square_keys(water));
    run.at_this_point([&run] { run.platform.clear_tones(); });
    run.platform.type(SoloRun::square_keys(water));
    run.at_this_point([&run] {
      // Before the computer's next shot: the repeat made no sound and changed nothing.
      EXPECT_TRUE(run.platform.tones().empty());
      EXPECT_EQ(run.machine.screen.pixel(94, 19), 11);  // the "A" row label is light cyan
    });
  });
  run.run();
}

TEST(SoundSwitch, OffQueuesNoNewToneAndTwiceRestoresSoundOn) {
  SoloRun run;
  run.platform.type("9");
  run.at_this_point([&run] {
    run.platform.clear_tones();
    EXPECT_EQ(run.machine.screen.pixel(305, 39), 1);  // "N" of "SOUND ON"
  });
  run.platform.type("S");
  run.at_this_point([&run] {
    EXPECT_FALSE(run.state.sound_on);
    EXPECT_EQ(run.machine.screen.pixel(312, 39), 1);  // the second "F"
  });
  run.platform.type(kPlacementAlongRows);
  run.at_this_point([&run] {
    EXPECT_TRUE(run.platform.tones().empty());  // no signal at the battle's start
  });
  run.platform.type("S");
  run.at_this_point([&run] {
    EXPECT_TRUE(run.state.sound_on);
    EXPECT_EQ(run.machine.screen.pixel(312, 39), 15);
    EXPECT_EQ(run.machine.screen.pixel(305, 39), 1);
  });
  run.run();
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

TEST(PlayAgain, OnlyYesNoAndEscAnswer) {
  for (const char* answer : {"n", "N", "\x1b"}) {
    SoloRun run;
    run.platform.type("9").type("Q").type("SQx").press(answer);
    run.run();
    EXPECT_EQ(run.status, 0) << answer;
    EXPECT_TRUE(run.state.sound_on) << answer;                   // "S" does nothing at the question
    EXPECT_EQ(run.machine.screen.pixel(110, 191), 0) << answer;  // the screen was cleared
  }
  SoloRun run;
  run.platform.type("9").type("A0").type("Q").type("y");
  run.run();
  ASSERT_TRUE(run.script_ended);
  // Back at the level question: the white box over the old battle screen, grids emptied.
  EXPECT_EQ(run.machine.screen.pixel(71, 2), 15);
  EXPECT_EQ(run.machine.screen.pixel(110, 191), 4);  // the old question still shows below
  EXPECT_EQ(run.state.player_grid[0], kOpenWater);
}

}  // namespace
}  // namespace vesk
