// The other side's shot texts and answers as this side takes them: any text is a shot by its
// number, out-of-range squares end in error 9, and any answer but "M" is a hit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "display/palette.h"
#include "tests/link_run.h"
#include "tests/screen_probe.h"

namespace vesk {
namespace {

using testing::count_colour;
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
  EXPECT_EQ(run.platform.last_words(), "ERROR # 9\nModem not found at specified location...\n");
  EXPECT_TRUE(run.peer_log->closed);
  // Past row J the miss is answered and whistled; anywhere else nothing is.
  const std::size_t expected_tones = kSignalTones + (shot.answer.empty() ? 0 : kWhistleTones);
  EXPECT_EQ(run.platform.tones().size(), expected_tones);
}

std::string digits(std::size_t count) {
  return std::string(count, '9');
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
                      ShotCase{"FiveHundredNegativeDigitsIsErrorAtOnce", "-" + digits(500), "",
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

}  // namespace
}  // namespace vesk
