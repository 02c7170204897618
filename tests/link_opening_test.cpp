// Who opens each game, the start of every game, the replay, and the lines dropped while a
// side waits for "PLAY" or "AGAIN".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "display/palette.h"
#include "tests/support/battle_screen_probe.h"
#include "tests/support/grid_dumps.h"
#include "tests/support/last_words.h"
#include "tests/support/link_run.h"
#include "tests/support/screen_probe.h"
#include "tests/support/temporary_folder.h"

namespace vesk {
namespace {

using testing::AgainChoice;
using testing::AutomaticOpponent;
using testing::colour_box;
using testing::count_colour;
using testing::error_screen_words;
using testing::kEmptyDump;
using testing::kLinkPlacement;
using testing::kPeerFleet;
using testing::kTurnSign;
using testing::LinkEnding;
using testing::LinkRun;
using testing::OpponentGame;
using testing::PixelBox;

constexpr PixelBox kMessageStrip{30, 184, 290, 191};

struct AgainOrderCase {
  const char* name;
  AgainChoice again;
};

void PrintTo(const AgainOrderCase& value, std::ostream* out) {
  *out << value.name;
}

class LinkReplay : public ::testing::TestWithParam<AgainOrderCase> {};

TEST_P(LinkReplay, TheCallerOpensOddGamesAndTheOtherSideEvenOnes) {
  // Given five games in each of which this side gives up at its first turn
  LinkRun run(1);
  const OpponentGame game{kPeerFleet, {" 50 "}, std::nullopt, GetParam().again};
  run.peer->play_as(std::make_shared<AutomaticOpponent>(false, std::vector<OpponentGame>(5, game)));
  run.state.connect_collector = "NCONNECT";
  Screen::Pixels first_placement{};
  for (int game_number = 1; game_number <= 5; ++game_number) {
    run.at_this_point([&run, &first_placement, game_number] {
      // Every game starts on the same freshly drawn screen and an emptied state.
      if (game_number == 1) {
        first_placement = run.machine.screen.pixels();
      }
      EXPECT_EQ(run.machine.screen.pixels(), first_placement) << game_number;
      EXPECT_EQ(run.state.connect_collector, "") << game_number;
      EXPECT_EQ(run.state.received_message, "") << game_number;
      EXPECT_EQ(run.state.game.player_grid[0], kOpenWater) << game_number;
      EXPECT_EQ(run.state.game.computer_grid[0], kOpenWater) << game_number;
      EXPECT_TRUE(run.state.game.sound_on) << game_number;
    });
    run.platform.type(game_number == 1 ? "S" : "");  // sound off in the first game only
    run.platform.type(kLinkPlacement).type("Q").type(game_number < 5 ? "Y" : "N");
  }
  // When they are played
  run.run();
  // Then games 1, 3, 5 open with this side's "PLAY", games 2 and 4 with the other side's shot
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> expected = {
      "PLAY", "Q", "AGAIN",  // game 1
      "M",    "Q", "AGAIN",  // game 2: the other side fired at 50
      "PLAY", "Q", "AGAIN",  // game 3
      "M",    "Q", "AGAIN",  // game 4
      "PLAY", "Q", "AT Z",   // game 5
  };
  EXPECT_EQ(run.lines_written(), expected);
  EXPECT_EQ(run.state.opening_flag, 0);
}

INSTANTIATE_TEST_SUITE_P(
    LinkGame, LinkReplay,
    ::testing::Values(AgainOrderCase{"TheirAgainFirst", AgainChoice::at_once},
                      AgainOrderCase{"OurAgainFirst", AgainChoice::after_theirs}),
    [](const ::testing::TestParamInfo<AgainOrderCase>& case_info) { return case_info.param.name; });

TEST(LinkOpening, NoTurnSignWhileAwaitingPlayAndTheStripLineOnlyFlashes) {
  LinkRun run(0);
  run.peer->send_at(20000, {"PLAY"}).send_at(30000, {" 50 "});
  run.platform.type(kLinkPlacement);
  run.at_time(10000, [&] {
    const Screen& screen = run.machine.screen;
    EXPECT_EQ(screen.pixel(0, 6), kRed);  // "ENEMY FLEET" is up
    EXPECT_EQ(count_colour(screen, kWhite, kTurnSign), 0);
    EXPECT_EQ(count_colour(screen, kYellow, kTurnSign), 0);
    // "ENEMY FLEET MOVING INTO POSITION" was written in red and at once erased in blue.
    EXPECT_EQ(count_colour(screen, kRed, kMessageStrip), 0);
    EXPECT_EQ(screen.pixel(55, 191), kBlue);
  });
  run.at_time(25000, [&] {
    // "PLAY" read: the opponent's turn, "ENEMY" over "TURN" in yellow.
    EXPECT_EQ(colour_box(run.machine.screen, kYellow, kTurnSign), (PixelBox{268, 69, 306, 85}));
  });
  run.run();
  EXPECT_EQ(run.ending, LinkEnding::script_ended);
  EXPECT_EQ(run.platform.bytes_written(), "M\r");
  EXPECT_EQ(count_colour(run.machine.screen, kYellow, kTurnSign), 0);
  EXPECT_GT(count_colour(run.machine.screen, kWhite, kTurnSign), 0);  // "YOUR TURN"
}

TEST(LinkOpening, KeyPanelIsThirtyPixelsHighWithoutLevel) {
  LinkRun run(1);
  run.at_this_point([&] {
    const Screen& screen = run.machine.screen;
    // The white panel from (255, 20) covers y 20..50 to the screen's edge.
    EXPECT_EQ(colour_box(screen, kWhite, {250, 10, 319, 70}), (PixelBox{255, 20, 319, 50}));
    EXPECT_EQ(screen.pixel(258, 26), kRed);   // the Q of "QUIT"
    EXPECT_EQ(screen.pixel(262, 40), kRed);   // the S of "SOUND ON"
    EXPECT_EQ(screen.pixel(305, 39), kBlue);  // its N
    // No "LEVEL" below the panel and no level digit anywhere.
    EXPECT_EQ(count_colour(screen, kBlue, {255, 51, 319, 65}), 0);
    EXPECT_EQ(count_colour(screen, kLightRed), 0);
  });
  run.run();
  EXPECT_EQ(run.ending, LinkEnding::script_ended);
}

TEST(LinkOpening, PlayAndTheFirstShotWaitInTheQueueWhileThisSidePlaces) {
  // Given the other side's "PLAY" and shot sent at once, and a slow placement
  LinkRun run(0);
  run.peer->send_after(0, {"PLAY", " 0 "});
  run.platform.type(kLinkPlacement.substr(0, 2)).pause(5000);
  run.at_this_point([&] {
    EXPECT_EQ(run.platform.bytes_taken(), "");
    EXPECT_EQ(run.peer->waiting(), 9U);
  });
  run.platform.type(kLinkPlacement.substr(2));
  // When the fleet is placed, both are read and the shot answered
  run.run();
  EXPECT_EQ(run.platform.bytes_taken(), "PLAY\r 0 \r");
  EXPECT_EQ(run.platform.bytes_written(), "C\r");
}

// A text taken for the word or for a shot too early would answer the stray " 50 " with "M";
// only the real opening reaches the shot at 0, which hits the carrier.
TEST(LinkOpening, StrayLinesWhileAwaitingPlayAreDropped) {
  LinkRun run(0);
  run.peer->send_after(
      0, {"Q", " 50 ", "CONNECT", " 50 ", "play", " 50 ", "PLAY ", " 50 ", "", "PLAY", " 0 "});
  run.platform.type(kLinkPlacement);
  run.run();
  EXPECT_EQ(run.platform.bytes_written(), "C\r");
  EXPECT_EQ(run.state.received_message, "0 ");  // the reader skips leading blanks only
}

TEST(LinkOpening, StrayLinesWhileAwaitingAgainAreDropped) {
  LinkRun run(1);
  // Game 1: this side opens and gives up; the other side's dump, then stray lines.
  run.peer->send_after(2, kEmptyDump);
  run.peer->send_after(3, {"Q", "again", "AGAIN ", "PLAY", " 50 ", "AGAIN", "PLAY", " 0 "});
  run.platform.type(kLinkPlacement).type("Q").type("Y").type(kLinkPlacement);
  run.run();
  EXPECT_EQ(run.lines_written(), (std::vector<std::string>{"PLAY", "Q", "AGAIN", "C"}));
}

// The data file is looked up in the current directory first, so a short one there is read.
class ShortDataFileHere {
 public:
  ShortDataFileHere() : inside_(folder_.path()) {
    std::ofstream(folder_ / "VESKARON.DAT") << "1\r\n2\r\n3\r\n";
  }

 private:
  testing::TemporaryFolder folder_{"vesk-short-data"};
  testing::WorkingFolder inside_;
};

TEST(LinkGameStart, ShortDataFileGoesToTheErrorScreen) {
  const ShortDataFileHere short_file;
  LinkRun run(1);
  run.run();
  EXPECT_EQ(run.ending, LinkEnding::error_screen);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.platform.last_words(), error_screen_words(62));
  EXPECT_EQ(run.platform.bytes_written(), "");
  EXPECT_TRUE(run.peer_log->closed);
}

}  // namespace
}  // namespace vesk
