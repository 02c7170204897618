// The other side's shot texts and answers as this side takes them: any text is a shot by its
// number, out-of-range squares end in error 9, and any answer but "M" is a hit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "display/palette.h"
#include "tests/support/last_words.h"
#include "tests/support/link_run.h"
#include "tests/support/screen_probe.h"

namespace vesk {
namespace {

using testing::colour_box;
using testing::count_colour;
using testing::error_screen_words;
using testing::kLinkPlacement;
using testing::LinkEnding;
using testing::LinkRun;
using testing::PixelBox;

constexpr int kSignalTones = 3;
constexpr int kWhistleTones = 215;
constexpr int kExplosionTones = 92;

struct ShotCase {
  const char* name;
  std::string text;    // the shot message's text, sent after "PLAY"
  std::string answer;  // what this side writes back ("" for nothing)
  bool out_of_range;   // ends in error 9
};

void PrintTo(const ShotCase& value, std::ostream* out) {
  *out << value.name;
}

class LinkIncomingShot : public ::testing::TestWithParam<ShotCase> {};

// This side's fleet: C 0–4, B 10–13, S 20–22, D 57–58, P 99.
TEST_P(LinkIncomingShot, IsTakenByItsRoundedNumber) {
  const ShotCase& shot = GetParam();
  LinkRun run(0);
  run.peer->send_after(0, {"PLAY", shot.text});
  run.platform.type(kLinkPlacement);
  run.run();

  // The error screen writes nothing more to the line.
  EXPECT_EQ(run.platform.bytes_written(), shot.answer.empty() ? "" : shot.answer + '\r');
  if (!shot.out_of_range) {
    EXPECT_EQ(run.ending, LinkEnding::script_ended);  // this side's turn follows
    return;
  }
  EXPECT_EQ(run.ending, LinkEnding::error_screen);
  EXPECT_EQ(run.error_number, kSubscriptOutOfRange);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.platform.last_words(), error_screen_words(9));
  EXPECT_TRUE(run.peer_log->closed);
  // Past row J the miss is answered and whistled; anywhere else nothing is.
  const std::size_t expected_tones = kSignalTones + (shot.answer.empty() ? 0 : kWhistleTones);
  EXPECT_EQ(run.platform.tones().size(), expected_tones);
}

std::string digits(std::size_t count) {
  return std::string(count, '9');
}

std::string negative_digits(std::size_t count) {
  std::string text(count + 1, '9');
  text[0] = '-';
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    LinkGame, LinkIncomingShot,
    ::testing::Values(ShotCase{"BlankDigitsBlank", " 99 ", "P", false},
                      ShotCase{"DigitsAlone", "12", "B", false},
                      ShotCase{"LowerCaseQIsSquareZero", "q", "C", false},
                      ShotCase{"TextWithoutNumberIsSquareZero", "XY9", "C", false},
                      ShotCase{"SignedNumber", "+5", "M", false},
                      ShotCase{"NumberBeforeText", "58abc", "D", false},
                      ShotCase{"NegativeFractionRoundsToZero", "-0.4", "C", false},
                      ShotCase{"HalfRoundsDownToEven", "56.5", "M", false},
                      ShotCase{"HalfRoundsUpToEven", "9.5", "B", false},
                      ShotCase{"HalfBelowOneHundredRoundsToEven", "98.5", "M", false},
                      ShotCase{"AboveHalfRoundsUp", "98.6", "P", false},
                      ShotCase{"OneHundredIsAnsweredThenError", "100", "M", true},
                      ShotCase{"HalfBeforeOneHundredIsAnsweredThenError", "99.5", "M", true},
                      ShotCase{"OneHundredNineIsAnsweredThenError", "109", "M", true},
                      ShotCase{"OneHundredTenIsErrorAtOnce", "110", "", true},
                      ShotCase{"HalfBeforeOneHundredTenIsErrorAtOnce", "109.5", "", true},
                      ShotCase{"NegativeIsErrorAtOnce", "-1", "", true},
                      ShotCase{"NegativeHalfIsErrorAtOnce", "-0.6", "", true},
                      ShotCase{"FiveHundredDigitsIsErrorAtOnce", digits(500), "", true},
                      ShotCase{"FiveHundredNegativeDigitsIsErrorAtOnce", negative_digits(500), "",
                               true}),
    [](const ::testing::TestParamInfo<ShotCase>& case_info) { return case_info.param.name; });

struct AnswerCase {
  const char* name;
  std::string answer;
  bool hit;
  Point peg;  // the legend peg's pen point, or (0, 0) for none
};

void PrintTo(const AnswerCase& value, std::ostream* out) {
  *out << value.name;
}

class LinkAnswer : public ::testing::TestWithParam<AnswerCase> {};

constexpr PixelBox kLegend{0, 10, 60, 125};

TEST_P(LinkAnswer, OnlyMIsAMissAndOnlyAClassLetterAddsAPeg) {
  const AnswerCase& answer = GetParam();
  LinkRun run(1);
  // This side fires at 34; the answer, then the other side's miss at 50.
  run.peer->send_after(2, {answer.answer, " 50 "});
  run.platform.type(kLinkPlacement);
  int legend_red_before = -1;
  run.at_this_point([&] { legend_red_before = count_colour(run.machine.screen, kRed, kLegend); });
  run.platform.type("D4");
  run.run();

  EXPECT_EQ(run.lines_written(), (std::vector<std::string>{"PLAY", " 34 ", "M"}));
  const GameState& game = run.state.game;
  EXPECT_EQ(game.player_hits_total, answer.hit ? 1 : 0);
  EXPECT_EQ(game.computer_grid[34], answer.hit ? kHitShip : kMissed);
  const Screen& screen = run.machine.screen;
  EXPECT_EQ(screen.pixel(152, 47), answer.hit ? kRed : kWhite);  // 34's target-board point
  const int legend_red_added = count_colour(screen, kRed, kLegend) - legend_red_before;
  if (answer.peg == Point{}) {
    EXPECT_EQ(legend_red_added, 0);
  } else {
    EXPECT_GT(legend_red_added, 0);
    EXPECT_EQ(screen.pixel(answer.peg.x, answer.peg.y), kRed);
  }
  const std::size_t shot_tones = kWhistleTones + (answer.hit ? kExplosionTones : 0);
  EXPECT_EQ(run.platform.tones().size(), kSignalTones + shot_tones + kWhistleTones);
}

INSTANTIATE_TEST_SUITE_P(
    LinkGame, LinkAnswer,
    ::testing::Values(AnswerCase{"Miss", "M", false, {}},
                      AnswerCase{"Carrier", "C", true, {14, 16}},
                      AnswerCase{"PtBoat", "P", true, {29, 117}},
                      AnswerCase{"MissWithATrailingBlank", "M ", true, {}},
                      AnswerCase{"LowerCaseMiss", "m", true, {}},
                      AnswerCase{"LetterOfNoClass", "X", true, {}},
                      AnswerCase{"TwoLetters", "CB", true, {}},
                      AnswerCase{"EmptyLinesBeforeTheAnswer", "\r\rS", true, {21, 70}}),
    [](const ::testing::TestParamInfo<AnswerCase>& case_info) { return case_info.param.name; });

// The pixels of `area` that differ between two screens.
int pixels_differing(const Screen& first, const Screen& second, PixelBox area) {
  int count = 0;
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) {
      count += first.pixel(x, y) != second.pixel(x, y) ? 1 : 0;
    }
  }
  return count;
}

TEST(LinkAnswer, ALyingSideDrawsNoPegPastTheCarriersFive) {
  // Given a side that answers "C" to each of fifteen shots (A0 to B4) and fires at water in
  // rows D and E in between
  LinkRun run(1);
  constexpr int kShots = 15;
  for (int shot = 1; shot <= kShots; ++shot) {
    std::vector<std::string> lines{"C"};
    if (shot < kShots) {
      std::string water = " ";  // D0 onwards: rows D and E are open water here
      water += std::to_string(29 + shot);
      water += ' ';
      lines.push_back(water);
    }
    run.peer->send_after(2 * shot, lines);  // after this side's shot, line 2 × shot
  }
  run.platform.type(kLinkPlacement);
  std::string shots;
  for (int square = 0; square < kShots; ++square) {
    shots += testing::square_keys(square);
  }
  Screen after_five;
  run.platform.type(shots.substr(0, 10));
  run.at_this_point([&] { after_five = run.machine.screen; });
  run.platform.type(shots.substr(10));
  run.run();

  // Then all fifteen counted as hits and won the game
  EXPECT_EQ(run.ending, LinkEnding::script_ended);  // at the play-again question
  EXPECT_EQ(run.state.game.player_hits_total, kShots);
  const Screen& after_fifteen = run.machine.screen;
  // And the carrier's row holds its five pegs, at x 14, 24, ... 54, and nothing after them
  for (int peg = 0; peg < kShots; ++peg) {
    EXPECT_EQ(after_fifteen.pixel(14 + 10 * peg, 16) == kRed, peg < 5) << "peg " << peg + 1;
  }
  EXPECT_EQ(colour_box(after_fifteen, kRed, {0, 10, 101, 17}), (PixelBox{12, 10, 56, 17}));
  // And the target board's labels in that row's way are untouched: "A" and the digits 1 to 4
  for (const Point label : {Point{94, 20}, Point{97, 16}, Point{118, 10}, Point{153, 10}}) {
    EXPECT_EQ(after_fifteen.pixel(label.x, label.y), kLightCyan) << label.x << ", " << label.y;
  }
  // And the whole legend column, with the labels beside it, and the strip above row A's
  // discs, are as they were after the fifth answer
  EXPECT_EQ(pixels_differing(after_five, after_fifteen, {0, 0, 101, 125}), 0);
  EXPECT_EQ(pixels_differing(after_five, after_fifteen, {102, 0, 160, 17}), 0);
}

}  // namespace
}  // namespace vesk
