// Two copies of the two-player flow, each on its own thread with its own headless platform,
// joined by the loopback pair: the caller wins the first game, the other side opens the
// second and gives up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "display/palette.h"
#include "link/transport/loopback_link.h"
#include "tests/support/link_run.h"
#include "tests/support/screen_probe.h"

namespace vesk {
namespace {

using testing::kLinkPlacement;
using testing::kLinkPlacementFleet;
using testing::kPeerFleet;
using testing::LinkEnding;
using testing::LinkRun;
using testing::square_keys;

// The keys that place kPeerFleet: C down column 9 from A, B along J, S along H from 5, D along
// G, P at A0.
constexpr std::string_view kPeerPlacement = "9AJ0H5G0A0";

TEST(LinkTwoSides, WholeGameThenTheOtherSideOpensTheNext) {
  // Virtual time races on while a side waits for the other thread, so the limit is generous.
  constexpr double kDayMs = 24 * 3600 * 1000.0;
  LinkRun caller(1, LinkRun::OtherSide::attached_by_the_test);
  LinkRun answerer(0, LinkRun::OtherSide::attached_by_the_test);
  caller.platform.set_time_limit(kDayMs);
  answerer.platform.set_time_limit(kDayMs);
  auto [caller_port, answerer_port] =
      make_loopback_pair(caller.platform.clock_for_ports(), answerer.platform.clock_for_ports());
  caller.platform.attach_link_port(1, std::move(caller_port));
  answerer.platform.attach_link_port(1, std::move(answerer_port));

  // Game 1: the caller sinks the whole fleet; the answerer misses every time.
  caller.platform.type(kLinkPlacement);
  for (int square : testing::ship_squares(kPeerFleet)) {
    caller.platform.type(square_keys(square));
  }
  answerer.platform.type(kPeerPlacement);
  const auto water = testing::water_squares(kLinkPlacementFleet);
  for (std::size_t shot = 0; shot < 14; ++shot) {
    answerer.platform.type(square_keys(water[shot]));
  }
  caller.at_this_point([&caller] {
    EXPECT_EQ(caller.machine.screen.pixel(259, 191), kRed);  // the win line
    EXPECT_EQ(caller.state.game.player_hits_total, 15);
  });
  answerer.at_this_point([&answerer] {
    const Screen& screen = answerer.machine.screen;
    EXPECT_EQ(screen.pixel(255, 191), kRed);  // the defeat line
    // The caller's ships never hit, all fifteen, in yellow on the target board.
    for (int square : testing::ship_squares(kLinkPlacementFleet)) {
      const ScreenPoint point = target_board_point(square / 10, square % 10);
      EXPECT_EQ(screen.pixel(point.x, point.y - 3), kYellow) << square;
    }
  });
  // Game 2: the answerer opens and gives up at once; both then end.
  caller.platform.type("Y").type(kLinkPlacement).type("N");
  answerer.platform.type("Y").type(kPeerPlacement).type("Q");
  answerer.at_this_point([&answerer] {
    EXPECT_EQ(answerer.machine.screen.pixel(179, 191), kRed);  // the question alone
  });
  answerer.platform.type("N");

  std::thread caller_thread([&caller] { caller.run(); });
  std::thread answerer_thread([&answerer] { answerer.run(); });
  caller_thread.join();
  answerer_thread.join();

  EXPECT_EQ(caller.ending, LinkEnding::returned);
  EXPECT_EQ(answerer.ending, LinkEnding::returned);
  EXPECT_EQ(caller.status, 0);
  EXPECT_EQ(answerer.status, 0);
  // What one side wrote, the other read, up to what the winner leaves unread.
  const auto caller_lines = caller.lines_written();
  const auto answerer_lines = answerer.lines_written();
  ASSERT_GE(caller_lines.size(), 2U);
  EXPECT_EQ(caller_lines.front(), "PLAY");
  EXPECT_EQ(answerer_lines.front(), "P");  // the caller fired first, at the P on A0
  // Game 2 opens with the answerer's "PLAY", then its "Q"; the caller answers with its dump.
  const auto play_again = std::find(answerer_lines.begin(), answerer_lines.end(), "AGAIN");
  ASSERT_NE(play_again, answerer_lines.end());
  EXPECT_EQ(std::vector<std::string>(play_again + 1, answerer_lines.end()),
            (std::vector<std::string>{"PLAY", "Q", "AT Z"}));
  EXPECT_EQ(caller_lines.back(), "AT Z");
  EXPECT_EQ(caller.state.game.quit_key, "Q");
  EXPECT_EQ(caller.state.opening_flag, 1);
  EXPECT_EQ(answerer.state.opening_flag, 0);
}

}  // namespace
}  // namespace vesk
