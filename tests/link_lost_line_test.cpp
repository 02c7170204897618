// The line that drops during a game, and the other side that stays connected and silent.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "display/palette.h"
#include "tests/support/grid_dumps.h"
#include "tests/support/last_words.h"
#include "tests/support/link_run.h"

namespace vesk {
namespace {

using testing::AgainChoice;
using testing::AutomaticOpponent;
using testing::dump_bytes;
using testing::Fleet;
using testing::kConnectionLost;
using testing::kEmptyDump;
using testing::kLinkPlacement;
using testing::kLinkPlacementFleet;
using testing::kPeerFleet;
using testing::last_words_of;
using testing::LinkEnding;
using testing::LinkRun;
using testing::OpponentGame;
using testing::ScriptedPeer;

struct LostLineCase {
  const char* name;
  int opening_flag;
  std::function<void(ScriptedPeer&)> peer;
  std::function<void(HeadlessPlatform&)> keys;
  std::string written;  // everything this side wrote, "AT Z" at the end included
  std::string taken;    // everything it read before it noticed
  // The drop is noticed, and "AT Z" written, no earlier than this.
  double noticed_not_before_ms = 0;
};

void PrintTo(const LostLineCase& value, std::ostream* out) {
  *out << value.name;
}

class LinkLostLine : public ::testing::TestWithParam<LostLineCase> {};

TEST_P(LinkLostLine, EndsWithConnectionLostOnceTheLinesBeforeTheDropAreRead) {
  const LostLineCase& lost = GetParam();
  LinkRun run(lost.opening_flag);
  lost.peer(*run.peer);
  lost.keys(run.platform);
  run.run();

  EXPECT_EQ(run.ending, LinkEnding::connection_lost);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.platform.last_words(), last_words_of(kConnectionLost));
  EXPECT_EQ(run.machine.screen.mode(), ScreenMode::text);
  EXPECT_EQ(run.machine.screen.cell(1, 1).foreground, kYellow);
  EXPECT_EQ(run.platform.bytes_written(), lost.written);
  EXPECT_EQ(run.platform.bytes_taken(), lost.taken);
  EXPECT_TRUE(run.peer_log->closed);
  ASSERT_FALSE(run.platform.line_record().empty());
  EXPECT_GE(run.platform.line_record().back().at_ms, lost.noticed_not_before_ms);
}

INSTANTIATE_TEST_SUITE_P(
    LinkGame, LinkLostLine,
    ::testing::Values(
        LostLineCase{"AwaitingPlay", 0,
                     [](ScriptedPeer& peer) {
                       // After the placement: a drop while placing is noticed there.
                       peer.send_after(0, {"XYZ"});
                       peer.hang_up_at(5000);
                     },
                     [](HeadlessPlatform& keys) { keys.type(kLinkPlacement); }, "AT Z\r", "XYZ\r"},
        LostLineCase{"AwaitingShot", 1,
                     [](ScriptedPeer& peer) {
                       peer.send_after(2, {"M"});
                       peer.hang_up_after(2);
                     },
                     [](HeadlessPlatform& keys) { keys.type(kLinkPlacement).type("D4"); },
                     "PLAY\r 34 \rAT Z\r", "M\r"},
        LostLineCase{
            "ChoosingNoticedAtTheReadAfterTheShot", 1,
            [](ScriptedPeer& peer) { peer.hang_up_at(5000); },
            [](HeadlessPlatform& keys) { keys.type(kLinkPlacement).pause(8000).type("D4"); },
            "PLAY\r 34 \rAT Z\r", ""},
        LostLineCase{"ReadingTheDump", 1,
                     [](ScriptedPeer& peer) {
                       peer.send_after(2, std::vector<std::string>(50, ""));
                       peer.hang_up_after(2);
                     },
                     [](HeadlessPlatform& keys) { keys.type(kLinkPlacement).type("Q"); },
                     "PLAY\rQ\rAT Z\r", std::string(50, '\r')},
        LostLineCase{"AwaitingAgainAfterY", 1,
                     [](ScriptedPeer& peer) {
                       peer.send_after(2, kEmptyDump);
                       peer.hang_up_after(2);
                     },
                     [](HeadlessPlatform& keys) {
                       // The end of the game stays on the screen until "Y" needs the line.
                       keys.type(kLinkPlacement).type("Q").pause(10000).type("Y");
                     },
                     "PLAY\rQ\rAGAIN\rAT Z\r", dump_bytes(Fleet{}), 10000},
        LostLineCase{"AwaitingAnAnswer", 1, [](ScriptedPeer& peer) { peer.hang_up_after(2); },
                     [](HeadlessPlatform& keys) { keys.type(kLinkPlacement).type("D4"); },
                     "PLAY\r 34 \rAT Z\r", ""},
        LostLineCase{"AwaitingAnAnswerThatCameWithoutItsEnd", 1,
                     [](ScriptedPeer& peer) {
                       // An answer cut off by the drop is no answer: nothing is taken as a hit.
                       peer.send_bytes_after(2, "M");
                       peer.hang_up_after(2);
                     },
                     [](HeadlessPlatform& keys) { keys.type(kLinkPlacement).type("D4"); },
                     "PLAY\r 34 \rAT Z\r", "M"},
        LostLineCase{
            "WritingTheDump", 0,
            [](ScriptedPeer& peer) {
              // The other side gives up at once and is gone halfway through the dump.
              peer.send_after(0, {"PLAY", "Q"});
              peer.hang_up_after(50);
            },
            [](HeadlessPlatform& keys) { keys.type(kLinkPlacement).pause(10000).type("Y"); },
            dump_bytes(kLinkPlacementFleet) + "AGAIN\rAT Z\r", "PLAY\rQ\r", 10000},
        LostLineCase{"AtTheQuestion", 1,
                     [](ScriptedPeer& peer) {
                       peer.send_after(2, kEmptyDump);
                       peer.hang_up_at(60000);
                     },
                     [](HeadlessPlatform& keys) {
                       keys.type(kLinkPlacement).type("Q").pause(120000).type("Y");
                     },
                     "PLAY\rQ\rAGAIN\rAT Z\r", dump_bytes(Fleet{}), 120000},
        LostLineCase{"AwaitingAgain", 1,
                     [](ScriptedPeer& peer) {
                       peer.send_after(2, kEmptyDump);
                       peer.hang_up_after(3);
                     },
                     [](HeadlessPlatform& keys) { keys.type(kLinkPlacement).type("QY"); },
                     "PLAY\rQ\rAGAIN\rAT Z\r", dump_bytes(Fleet{})}),
    [](const ::testing::TestParamInfo<LostLineCase>& case_info) { return case_info.param.name; });

TEST(LinkLostLine, WhilePlacingEndsWithinASecondWithLinesUnread) {
  // Given the other side's "PLAY" and shot queued, and the line dropping at 3 s while this
  // side still places its ships
  LinkRun run(0);
  run.peer->send_after(0, {"PLAY", " 0 "}).hang_up_at(3000);
  run.platform.type(kLinkPlacement.substr(0, 2)).pause(20000).type(kLinkPlacement.substr(2));
  run.run();
  // Then the lost line ends the program within a second, nothing read
  EXPECT_EQ(run.ending, LinkEnding::connection_lost);
  EXPECT_EQ(run.platform.last_words(), last_words_of(kConnectionLost));
  EXPECT_EQ(run.platform.bytes_taken(), "");
  const auto& record = run.platform.line_record();
  ASSERT_EQ(record.size(), 1U);
  EXPECT_EQ(record.back().bytes, "AT Z\r");
  EXPECT_GE(record.back().at_ms, 3000);
  EXPECT_LT(record.back().at_ms, 4000);
}

TEST(LinkLostLine, AnswerNAtTheQuestionEndsAsUsual) {
  LinkRun run(1);
  run.peer->send_after(2, kEmptyDump).hang_up_after(2);
  run.platform.type(kLinkPlacement).type("Q").pause(10000).type("N");
  run.run();
  EXPECT_EQ(run.ending, LinkEnding::returned);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.platform.bytes_written(), "PLAY\rQ\rAT Z\r");
  EXPECT_EQ(run.platform.last_words(), "");
  EXPECT_TRUE(run.peer_log->closed);
}

// A silent side that stays connected is waited for with no time limit: the test's own limit
// is what ends the wait, not an error or a lost line.
struct SilentReadPoint {
  const char* name;
  int opening_flag;
  bool other_side_plays_until_the_end;  // opens, fires at 50 and sends its dump when asked
  std::string keys;
  std::string written;
  // What the other side says after this side's second line, before it falls silent.
  std::vector<std::string> sent_after_the_second_line = {};

  // The run up to the point where this side waits.
  void script(LinkRun& run) const {
    if (other_side_plays_until_the_end) {
      run.peer->play_as(std::make_shared<AutomaticOpponent>(
          true,
          std::vector<OpponentGame>{{kPeerFleet, {" 50 "}, std::nullopt, AgainChoice::never}}));
    }
    if (!sent_after_the_second_line.empty()) {
      run.peer->send_after(2, sent_after_the_second_line);
    }
    run.platform.type(keys);
  }
};

const SilentReadPoint kSilentReadPoints[] = {
    {"awaiting PLAY", 0, false, std::string(kLinkPlacement), ""},
    {"awaiting the answer", 1, false, std::string(kLinkPlacement) + "D4", "PLAY\r 34 \r"},
    {"awaiting a shot", 1, false, std::string(kLinkPlacement) + "D4", "PLAY\r 34 \r", {"M"}},
    {"reading the dump", 1, false, std::string(kLinkPlacement) + "Q", "PLAY\rQ\r"},
    {"awaiting AGAIN", 0, true, std::string(kLinkPlacement) + "QY", "M\rQ\rAGAIN\r"},
};

TEST(LinkSilentPeer, IsWaitedForAtEveryReadPoint) {
  for (const SilentReadPoint& silent : kSilentReadPoints) {
    SCOPED_TRACE(silent.name);
    LinkRun run(silent.opening_flag);
    silent.script(run);
    run.platform.set_time_limit(2 * 3600 * 1000.0);
    run.run();
    EXPECT_EQ(run.ending, LinkEnding::time_limit);
    EXPECT_GT(run.platform.now_ms(), 2 * 3600 * 1000.0);
    EXPECT_EQ(run.platform.bytes_written(), silent.written);
    EXPECT_EQ(run.machine.screen.mode(), ScreenMode::graphics);
    EXPECT_FALSE(run.peer_log->closed);
  }
}

TEST(LinkSilentPeer, ClosingTheWindowAtAnyReadPointEndsWithStatusZeroAndThePortClosed) {
  for (const SilentReadPoint& silent : kSilentReadPoints) {
    SCOPED_TRACE(silent.name);
    LinkRun run(silent.opening_flag);
    silent.script(run);
    run.peer->at_time(300000, [] { throw ProgramExit{0}; });
    run.run();
    EXPECT_EQ(run.ending, LinkEnding::window_closed);
    EXPECT_EQ(run.status, 0);
    EXPECT_GE(run.platform.now_ms(), 300000);
    EXPECT_EQ(run.platform.bytes_written(), silent.written);
    EXPECT_TRUE(run.peer_log->closed);
    EXPECT_EQ(run.platform.link_port(), nullptr);
    EXPECT_EQ(run.platform.last_words(), "");
  }
}

TEST(LinkSilentPeer, ClosingTheWindowWhileWaitingEndsWithNothingMoreWritten) {
  LinkRun run(1);
  run.peer->at_time(60000, [] { throw ProgramExit{0}; });
  run.platform.type(kLinkPlacement).type("D4");
  run.run();
  EXPECT_EQ(run.ending, LinkEnding::window_closed);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.platform.bytes_written(), "PLAY\r 34 \r");
  EXPECT_TRUE(run.peer_log->closed);
  EXPECT_EQ(run.platform.link_port(), nullptr);
  EXPECT_EQ(run.platform.last_words(), "");
}

}  // namespace
}  // namespace vesk
