// Whole two-player games against the scripted peer: the bytes on the line, the screens and the
// tones of both kinds of ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/palette.h"
#include "game/game_state.h"
#include "tests/support/battle_screen_probe.h"
#include "tests/support/grid_dumps.h"
#include "tests/support/link_run.h"
#include "tests/support/screen_probe.h"

namespace vesk {
namespace {

using testing::after_shots;
using testing::AgainChoice;
using testing::AutomaticOpponent;
using testing::dump_bytes;
using testing::Fleet;
using testing::kLinkPlacement;
using testing::kLinkPlacementFleet;
using testing::kPeerFleet;
using testing::LinkEnding;
using testing::LinkRun;
using testing::OpponentGame;
using testing::reveal_pen;
using testing::square_keys;

constexpr int kSignalTones = 3;
constexpr int kWhistleTones = 215;
constexpr int kExplosionTones = 31 + 41 + 20;

std::string line(const std::string& text) {
  return text + '\r';
}

// The wire form, spelled out here rather than taken from the program.
std::string shot(int square) {
  std::string text = " ";  // appended: GCC 12 at -O3 warns falsely on " " + text
  text += std::to_string(square);
  text += ' ';
  return text;
}

// The answer a fleet gives to a shot: its letter, or "M".
std::string answer(const Fleet& fleet, int square) {
  return fleet[square] == 0 ? "M" : std::string(1, fleet[square]);
}

bool is_hit(const Fleet& fleet, int square) {
  return fleet[square] != 0;
}

std::vector<std::string> shot_texts(const std::vector<int>& squares) {
  std::vector<std::string> texts;
  texts.reserve(squares.size());
  for (int square : squares) {
    texts.push_back(shot(square));
  }
  return texts;
}

int shot_tones(const Fleet& target, const std::vector<int>& shots) {
  int tones = 0;
  for (int square : shots) {
    tones += kWhistleTones + (is_hit(target, square) ? kExplosionTones : 0);
  }
  return tones;
}

// The pixels that tell the three closing lines apart on the strip: the question mark's point
// of the win line (x 259), of the defeat line (x 255) and of the question alone (x 179).
struct ClosingLine {
  bool win;
  bool defeat;
  bool question_alone;
};

void expect_closing_line(const Screen& screen, ClosingLine expected) {
  EXPECT_EQ(screen.pixel(259, 191) == kRed, expected.win);
  EXPECT_EQ(screen.pixel(255, 191) == kRed, expected.defeat);
  EXPECT_EQ(screen.pixel(179, 191) == kRed, expected.question_alone);
}

void expect_first_and_last_tones_are_the_signal(const HeadlessPlatform& platform) {
  const auto& tones = platform.tones();
  ASSERT_GE(tones.size(), 6U);
  const int signal[] = {3000, 4000, 3000};
  for (std::size_t index = 0; index < 3; ++index) {
    EXPECT_EQ(tones[index].frequency_hz, signal[index]);
    EXPECT_EQ(tones[tones.size() - 3 + index].frequency_hz, signal[index]);
  }
}

// This side opens: it misses at 34, the other side hits D at 57, then this side sinks the
// whole fleet while the other side misses, once directly above the hit at 57.
struct OpenerWins {
  const std::vector<int> our_shots = {34, 0, 9, 19, 29, 39, 49, 60, 61, 75, 76, 77, 90, 91, 92, 93};
  const std::vector<int> their_shots = {57, 47, 50, 51, 52, 53, 54, 55, 56, 59, 60, 61, 62, 63, 64};

  void script(LinkRun& run) const {
    run.peer->play_as(std::make_shared<AutomaticOpponent>(
        false, std::vector<OpponentGame>{
                   {kPeerFleet, shot_texts(their_shots), std::nullopt, AgainChoice::never}}));
    run.platform.type(kLinkPlacement);
    for (int square : our_shots) {
      run.platform.type(square_keys(square));
    }
  }
  std::string expected_written() const {
    std::string bytes = line("PLAY");
    for (std::size_t turn = 0; turn < our_shots.size(); ++turn) {
      bytes += line(shot(our_shots[turn]));
      if (turn < their_shots.size()) {
        bytes += line(answer(kLinkPlacementFleet, their_shots[turn]));
      }
    }
    return bytes + dump_bytes(after_shots(kLinkPlacementFleet, their_shots));
  }
  std::string expected_taken() const {
    std::string bytes;
    for (std::size_t turn = 0; turn < our_shots.size(); ++turn) {
      bytes += line(answer(kPeerFleet, our_shots[turn]));
      if (turn < their_shots.size()) {
        bytes += line(shot(their_shots[turn]));
      }
    }
    return bytes;
  }
};

TEST(LinkGame, OpenerWinsWithTheExactBytesOfBothSides) {
  const OpenerWins game;
  LinkRun run(1);
  game.script(run);
  run.at_this_point([&] {
    const Screen& screen = run.machine.screen;
    expect_closing_line(screen, {true, false, false});
    EXPECT_TRUE(run.state.game.end_line_written);
    EXPECT_TRUE(run.state.game.quit_key.empty());
    // Five red pegs beside the carrier in the legend, the fifth at x 14 + 40; the P peg
    EXPECT_EQ(screen.pixel(54, 16), kRed);
    EXPECT_EQ(screen.pixel(29, 117), kRed);
    // The first shot's white disc at 34's target-board point (152, 47), red discs on the ships
    EXPECT_EQ(screen.pixel(152, 47), kWhite);
    EXPECT_EQ(screen.pixel(108, 20), kRed);
    EXPECT_EQ(screen.pixel(207, 56), kRed);
    // The other side's hit at 57: a red peg 3 pixels above (205, 143)
    EXPECT_EQ(screen.pixel(205, 140), kRed);
  });
  run.platform.type("N");
  run.run();

  EXPECT_EQ(run.ending, LinkEnding::returned);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.platform.bytes_written(), game.expected_written() + line("AT Z"));
  EXPECT_EQ(run.platform.bytes_taken(), game.expected_taken());
  // The loser's "Q" came after the last answer and was never read.
  EXPECT_EQ(run.peer_log->sent, game.expected_taken() + line("Q"));
  EXPECT_TRUE(run.peer_log->closed);
  EXPECT_EQ(run.state.opening_flag, 0);
  EXPECT_EQ(static_cast<int>(run.platform.tones().size()),
            kSignalTones + shot_tones(kPeerFleet, game.our_shots) +
                shot_tones(kLinkPlacementFleet, game.their_shots) + kSignalTones);
  expect_first_and_last_tones_are_the_signal(run.platform);
}

TEST(LinkGame, AnswerGoesOutBeforeAnySoundOrMark) {
  const OpenerWins game;
  LinkRun run(1);
  game.script(run);
  // Lines 1–3: "PLAY", " 34 ", then the answer "D" to the shot at 57.
  run.when_written(3, [&] {
    EXPECT_EQ(run.peer_log->heard.back(), "D");
    EXPECT_EQ(static_cast<int>(run.platform.tones().size()), kSignalTones + kWhistleTones);
    EXPECT_NE(run.machine.screen.pixel(205, 140), kRed);
  });
  // Line 5: the answer "M" to 47, after the sounds of 57 and of this side's hit at 0.
  run.when_written(5, [&] {
    EXPECT_EQ(run.peer_log->heard.back(), "M");
    EXPECT_EQ(static_cast<int>(run.platform.tones().size()),
              kSignalTones + kWhistleTones + 2 * (kWhistleTones + kExplosionTones));
    EXPECT_NE(run.machine.screen.pixel(202, 131), kWhite);  // no peg at 47's point yet
  });
  run.platform.type("N");
  run.run();
  EXPECT_EQ(run.status, 0);
}

TEST(LinkGame, MissAboveAHitRedrawsItsRedPeg) {
  const OpenerWins game;
  LinkRun run(1);
  game.script(run);
  run.at_this_point([&] {
    const Screen& screen = run.machine.screen;
    // The white peg at 47's point (202, 137) spans x 200..204, y 131..138; the red peg of 57
    // (205, 140) spans x 203..207, y 134..141 and is drawn again over the overlap.
    EXPECT_EQ(screen.pixel(202, 131), kWhite);
    EXPECT_EQ(screen.pixel(203, 136), kRed);
    EXPECT_EQ(screen.pixel(204, 138), kRed);
    EXPECT_EQ(run.state.game.player_grid[47], kMissed);
    EXPECT_EQ(run.state.game.player_grid[57], kHitShip);
  });
  run.run();
  EXPECT_EQ(run.ending, LinkEnding::script_ended);
}

TEST(LinkGame, SoundOffPlaysNothingAndSendsTheSameBytes) {
  const OpenerWins game;
  LinkRun run(1);
  run.platform.type("S");
  game.script(run);
  run.platform.type("N");
  run.run();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.platform.tones().empty());
  EXPECT_EQ(run.platform.bytes_written(), game.expected_written() + line("AT Z"));
  EXPECT_EQ(run.platform.bytes_taken(), game.expected_taken());
}

// The other side opens, queuing "PLAY" and its first shot while this side places its ships,
// and sinks this side's fleet; this side hits the carrier twice and misses otherwise.
struct OtherSideWins {
  const std::vector<int> our_shots = {9, 19, 34, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
  const std::vector<int> their_shots = testing::ship_squares(kLinkPlacementFleet);

  void script(LinkRun& run) const {
    run.peer->play_as(std::make_shared<AutomaticOpponent>(
        true, std::vector<OpponentGame>{
                  {kPeerFleet, shot_texts(their_shots), std::nullopt, AgainChoice::never}}));
    run.platform.type(kLinkPlacement.substr(0, 4)).pause(2000);
    run.at_this_point([&run] {
      // "PLAY" and " 0 " have long arrived and wait unread.
      EXPECT_EQ(run.peer->waiting(), std::string("PLAY\r 0 \r").size());
      EXPECT_EQ(run.platform.bytes_taken(), "");
    });
    run.platform.type(kLinkPlacement.substr(4));
    for (int square : our_shots) {
      run.platform.type(square_keys(square));
    }
  }
  std::string expected_written() const {
    std::string bytes;
    for (std::size_t turn = 0; turn < their_shots.size(); ++turn) {
      bytes += line(answer(kLinkPlacementFleet, their_shots[turn]));
      if (turn < our_shots.size()) {
        bytes += line(shot(our_shots[turn]));
      }
    }
    return bytes + line("Q");
  }
  std::string expected_taken() const {
    std::string bytes = line("PLAY");
    for (std::size_t turn = 0; turn < their_shots.size(); ++turn) {
      bytes += line(shot(their_shots[turn]));
      if (turn < our_shots.size()) {
        bytes += line(answer(kPeerFleet, our_shots[turn]));
      }
    }
    return bytes + dump_bytes(after_shots(kPeerFleet, our_shots));
  }
};

// The pen point of a revealed letter: 3 pixels above the square's target-board point.
TEST(LinkGame, OtherSideWinsAndTheDumpRevealsItsShipsNeverHit) {
  const OtherSideWins game;
  LinkRun run(0);
  game.script(run);
  run.at_this_point([&] {
    const Screen& screen = run.machine.screen;
    expect_closing_line(screen, {false, true, false});
    for (int square : testing::ship_squares(kPeerFleet)) {
      const Point pen = reveal_pen(square);
      const bool hit = square == 9 || square == 19;
      EXPECT_EQ(screen.pixel(pen.x, pen.y) == kYellow, !hit) << square;
    }
    // The two hits keep their red discs: 9 at (207, 20), 19 at (207, 29); two carrier pegs.
    EXPECT_EQ(screen.pixel(207, 20), kRed);
    EXPECT_EQ(screen.pixel(207, 29), kRed);
    EXPECT_EQ(screen.pixel(24, 16), kRed);
    EXPECT_NE(screen.pixel(34, 16), kRed);
    // No yellow on water squares of the target board: only the letters of the dump.
    for (int square : testing::water_squares(kPeerFleet)) {
      const Point pen = reveal_pen(square);
      EXPECT_NE(screen.pixel(pen.x, pen.y), kYellow) << square;
    }
  });
  run.platform.type("N");
  run.run();

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.platform.bytes_written(), game.expected_written() + line("AT Z"));
  EXPECT_EQ(run.platform.bytes_taken(), game.expected_taken());
  EXPECT_EQ(run.peer_log->sent, game.expected_taken());
  EXPECT_EQ(run.state.opening_flag, 1);
  EXPECT_EQ(static_cast<int>(run.platform.tones().size()),
            kSignalTones + shot_tones(kPeerFleet, game.our_shots) +
                shot_tones(kLinkPlacementFleet, game.their_shots) + kSignalTones);
  expect_first_and_last_tones_are_the_signal(run.platform);
}

TEST(LinkGame, LoserShowsEachShipLetterAsItsLineArrives) {
  const OtherSideWins game;
  LinkRun run(0);
  // Without the sounds of the last hit the dump is still on its way when "Q" has gone out.
  run.platform.type("S");
  game.script(run);
  // Line 30 is "Q": 15 answers, 14 shots. The dump's first line, "P", arrives first; the
  // lines of row J come last, about 3 seconds later.
  run.when_written(30, [&] {
    const double now = run.platform.now_ms();
    run.at_time(now + 1000, [&] {
      const Screen& screen = run.machine.screen;
      EXPECT_EQ(screen.pixel(reveal_pen(0).x, reveal_pen(0).y), kYellow);
      EXPECT_NE(screen.pixel(reveal_pen(90).x, reveal_pen(90).y), kYellow);
    });
  });
  run.run();
  EXPECT_EQ(run.ending, LinkEnding::script_ended);
  EXPECT_EQ(run.machine.screen.pixel(reveal_pen(90).x, reveal_pen(90).y), kYellow);
}

}  // namespace
}  // namespace vesk
