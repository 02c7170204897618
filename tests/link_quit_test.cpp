// Leaving a two-player game: "Q" or Esc while placing and during a turn, the play-again keys,
// and the square chosen again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "display/palette.h"
#include "game/board_label_glyphs.h"
#include "tests/support/battle_screen_probe.h"
#include "tests/support/link_run.h"
#include "tests/support/screen_probe.h"

namespace vesk {
namespace {

using testing::AgainChoice;
using testing::AutomaticOpponent;
using testing::count_colour;
using testing::kLinkPlacement;
using testing::kLinkPlacementFleet;
using testing::kPeerFleet;
using testing::kTurnSign;
using testing::LinkEnding;
using testing::LinkRun;
using testing::OpponentGame;
using testing::PixelBox;
using testing::reveal_pen;

std::shared_ptr<AutomaticOpponent> opponent(bool opens, std::vector<std::string> shots = {},
                                            std::optional<int> quit_at_turn = std::nullopt) {
  return std::make_shared<AutomaticOpponent>(
      opens,
      std::vector<OpponentGame>{{kPeerFleet, std::move(shots), quit_at_turn, AgainChoice::never}});
}

struct PlacementQuitCase {
  const char* name;
  std::string keys;  // placement keys, ending with the quit key
};

void PrintTo(const PlacementQuitCase& value, std::ostream* out) {
  *out << value.name;
}

class LinkPlacementQuit : public ::testing::TestWithParam<PlacementQuitCase> {};

TEST_P(LinkPlacementQuit, ClearsResetsTheModemAndEndsWithoutQuestion) {
  LinkRun run(1);
  run.peer->play_as(opponent(false));
  run.platform.type(GetParam().keys);
  run.run();
  EXPECT_EQ(run.ending, LinkEnding::returned);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.platform.bytes_written(), "AT Z\r");  // no "PLAY", nothing else
  EXPECT_TRUE(run.peer_log->closed);
  EXPECT_EQ(run.platform.link_port(), nullptr);
  EXPECT_EQ(count_colour(run.machine.screen, kBlack), kScreenWidth * kScreenHeight);
  EXPECT_TRUE(run.platform.tones().empty());
  EXPECT_EQ(run.platform.last_words(), "");
}

INSTANTIATE_TEST_SUITE_P(LinkGame, LinkPlacementQuit,
                         ::testing::Values(PlacementQuitCase{"QAtTheFirstShip", "Q"},
                                           PlacementQuitCase{"LowerCaseQAtASecondKey", "A0B0Cq"},
                                           PlacementQuitCase{"EscAtTheLastShip", "A0B0C0F7\x1b"}),
                         [](const ::testing::TestParamInfo<PlacementQuitCase>& case_info) {
                           return case_info.param.name;
                         });

struct TurnQuitCase {
  const char* name;
  std::string keys;  // typed at this side's first turn
};

void PrintTo(const TurnQuitCase& value, std::ostream* out) {
  *out << value.name;
}

class LinkTurnQuit : public ::testing::TestWithParam<TurnQuitCase> {};

TEST_P(LinkTurnQuit, QuitterSeesTheUntouchedShipsInYellowAndOnlyTheQuestion) {
  // Given this side opens and gives up at its first turn, at either key
  LinkRun run(1);
  run.peer->play_as(opponent(false));
  run.platform.type(kLinkPlacement).type(GetParam().keys);
  run.run();
  // Then it writes "Q" and reads the untouched fleet's dump: 85 empty lines and 15 letters
  EXPECT_EQ(run.ending, LinkEnding::script_ended);
  EXPECT_EQ(run.platform.bytes_written(), "PLAY\rQ\r");
  const auto dump = LinkRun::split_lines(run.platform.bytes_taken());
  ASSERT_EQ(dump.size(), 100U);
  EXPECT_EQ(std::count(dump.begin(), dump.end(), ""), 85);
  EXPECT_EQ(run.state.game.quit_key, "Q");
  EXPECT_FALSE(run.state.game.end_line_written);
  const Screen& screen = run.machine.screen;
  for (int square : testing::ship_squares(kPeerFleet)) {
    EXPECT_EQ(screen.pixel(reveal_pen(square).x, reveal_pen(square).y), kYellow) << square;
  }
  EXPECT_EQ(screen.pixel(179, 191), kRed);     // "PLAY AGAIN? Y/N" alone
  EXPECT_EQ(screen.pixel(255, 191), kBlue);    // no defeat line
  EXPECT_EQ(run.platform.tones().size(), 3U);  // the battle's signal only
}

INSTANTIATE_TEST_SUITE_P(LinkGame, LinkTurnQuit,
                         ::testing::Values(TurnQuitCase{"QAsTheRow", "Q"},
                                           TurnQuitCase{"LowerCaseQAsTheRow", "q"},
                                           TurnQuitCase{"EscAfterTheRow", "D\x1b"}),
                         [](const ::testing::TestParamInfo<TurnQuitCase>& case_info) {
                           return case_info.param.name;
                         });

TEST(LinkQuit, SideWhoseOpponentGaveUpSendsItsDumpAndShowsOnlyTheQuestion) {
  // Given the other side opens and gives up at once
  LinkRun run(0);
  run.peer->play_as(opponent(true, {}, 0));
  run.platform.type(kLinkPlacement);
  run.run();
  // Then this side, never fired at, sends its fleet: 85 empty lines and its 15 letters
  EXPECT_EQ(run.ending, LinkEnding::script_ended);
  const auto written = run.lines_written();
  ASSERT_EQ(written.size(), 100U);
  for (int square = 0; square < 100; ++square) {
    const char cell = kLinkPlacementFleet[square];
    EXPECT_EQ(written[square], cell == 0 ? "" : std::string(1, cell)) << square;
  }
  EXPECT_EQ(run.state.game.quit_key, "Q");
  EXPECT_FALSE(run.state.game.end_line_written);
  EXPECT_EQ(run.machine.screen.pixel(179, 191), kRed);
  EXPECT_EQ(run.machine.screen.pixel(259, 191), kBlue);  // no win line
  EXPECT_EQ(count_colour(run.machine.screen, kYellow, {92, 5, 212, 105}), 0);
}

TEST(LinkPlayAgain, EscSAndOtherKeysAreIgnoredAndLowerCaseNEnds) {
  LinkRun run(1);
  run.peer->play_as(opponent(false));
  run.platform.type(kLinkPlacement).type("Q");
  run.platform.press("\x1b").type("SQx1").press(extended_key(72));
  run.at_this_point([&] {
    EXPECT_EQ(run.machine.screen.pixel(179, 191), kRed);  // still asking
    EXPECT_TRUE(run.state.game.sound_on);
  });
  run.platform.type("n");
  run.run();
  EXPECT_EQ(run.ending, LinkEnding::returned);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.platform.bytes_written(), "PLAY\rQ\rAT Z\r");
  EXPECT_TRUE(run.peer_log->closed);
  EXPECT_EQ(count_colour(run.machine.screen, kBlack), kScreenWidth * kScreenHeight);
}

TEST(LinkPlayAgain, LowerCaseYWritesAgainAndWaitsForTheOtherSide) {
  LinkRun run(1);
  run.peer->play_as(opponent(false));
  run.platform.type(kLinkPlacement).type("Q").type("y");
  run.run();
  EXPECT_EQ(run.ending, LinkEnding::time_limit);  // the other side never says "AGAIN"
  EXPECT_EQ(run.platform.bytes_written(), "PLAY\rQ\rAGAIN\r");
  EXPECT_EQ(run.state.game.computer_grid[0], kOpenWater);  // the dump's "P" emptied
  EXPECT_EQ(run.state.game.player_grid[0], kOpenWater);
}

// The first pixel of a target-board label.
Point label_point(char key) {
  return label_parts(Board::target, key).front().from;
}

TEST(LinkTurn, SquareAlreadyAnsweredIsRefusedAndNothingIsSent) {
  // Given a miss at 34 and a hit on the P at 0 already answered
  LinkRun run(1);
  run.peer->play_as(opponent(false, {" 50 ", " 51 ", " 52 "}));
  run.platform.type(kLinkPlacement).type("D4").type("D4");
  const auto expect_refused = [&run](char row, char column, std::size_t lines) {
    const Screen& screen = run.machine.screen;
    EXPECT_EQ(run.lines_written().size(), lines);
    EXPECT_EQ(screen.pixel(label_point(row).x, label_point(row).y), kLightCyan);
    EXPECT_EQ(screen.pixel(label_point(column).x, label_point(column).y), kLightCyan);
    EXPECT_GT(count_colour(screen, kWhite, kTurnSign), 0);  // "YOUR TURN" again
    EXPECT_EQ(count_colour(screen, kYellow, kTurnSign), 0);
  };
  run.at_this_point([&] { expect_refused('D', '4', 3); });  // "PLAY", " 34 ", "M"
  run.platform.type("A0").type("A0");
  run.at_this_point([&] { expect_refused('A', '0', 5); });
  run.platform.type("A1");
  run.run();
  // Then only the new squares were fired at
  EXPECT_EQ(run.lines_written(),
            (std::vector<std::string>{"PLAY", " 34 ", "M", " 0 ", "M", " 1 ", "M"}));
  EXPECT_EQ(run.state.game.player_hits_total, 1);
}

}  // namespace
}  // namespace vesk
