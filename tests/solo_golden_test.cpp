// Regression guards for whole solo screens; what is correct is checked at coordinates elsewhere.
#include <gtest/gtest.h>

#include "tests/support/golden_image.h"
#include "tests/support/solo_run.h"

namespace vesk {
namespace {

using testing::kPlacementAlongRows;
using testing::SoloRun;

TEST(SoloGolden, StartUnderTheSkillLevelBox) {
  SoloRun run;
  run.run();
  EXPECT_TRUE(testing::matches_golden("solo_start", graphics_image(run.machine.screen)));
}

TEST(SoloGolden, BattleScreenForLevelThreeAsPlacementBegins) {
  SoloRun run;
  run.platform.type("3");
  run.run();
  EXPECT_TRUE(testing::matches_golden("battle_screen_level_3", graphics_image(run.machine.screen)));
}

TEST(SoloGolden, LateGameWithDiscsPegsRevealAndDefeat) {
  SoloRun run;
  run.platform.type("0").type("3A").type("G2").type("7F").type("C6").type("I8");
  run.at_this_point([&run] {
    // Some hits on the enemy, then water until the computer has sunk the whole fleet.
    const auto ships = run.computer_ship_squares();
    for (std::size_t index = 0; index < 6; ++index) {
      run.platform.type(SoloRun::square_keys(ships[index * 2]));
    }
    for (int square : run.computer_water_squares()) {
      run.platform.type(SoloRun::square_keys(square));
    }
  });
  run.run();
  ASSERT_EQ(run.state.computer_hits_total, 15);
  EXPECT_TRUE(testing::matches_golden("late_game_defeat", graphics_image(run.machine.screen)));
}

}  // namespace
}  // namespace vesk
