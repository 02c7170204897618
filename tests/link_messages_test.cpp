/*
 * Checks how link messages become bytes on the line and back, with a scripted peer on one end and
 * a real LinkLine on the other. Tests of writing look at the bytes the platform recorded; tests of
 * reading queue the peer's bytes first, then see what each reader returns and what it leaves for
 * the next read. The last three tests need no line, as they check plain conversions between text,
 * shot squares and cell codes.
 */
#include "link/link_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "display/headless/headless_platform.h"
#include "tests/support/scripted_peer.h"

namespace vesk {
namespace {

using testing::ScriptedPeer;

// A line over a scripted peer that sends `bytes` at once.
class LinkMessages : public ::testing::Test {
 protected:
  // The peer has to be attached before the port is opened on it. The time limit turns a read that
  // finds no further message into TimeLimitReached instead of an endless wait.
  LinkLine& line_sending(std::string bytes) {
    auto peer = std::make_unique<ScriptedPeer>(platform.clock_for_ports());
    peer->send_bytes_after(0, std::move(bytes));
    platform.attach_link_port(1, std::move(peer));
    platform.set_time_limit(60000);
    line = std::make_unique<LinkLine>(machine, platform.open_link_port(1));
    return *line;
  }

  HeadlessPlatform platform;
  Machine machine{platform};
  // Declared last so that it is destroyed first, while the machine and platform it was built on
  // still exist.
  std::unique_ptr<LinkLine> line;
};

TEST_F(LinkMessages, EachMessageIsWrittenWithItsOwnCarriageReturn) {
  LinkLine& link = line_sending("");
  write_message(link, "PLAY");
  write_message(link, shot_text(0));
  write_message(link, "");
  EXPECT_EQ(platform.line_record().size(), 3U);
  EXPECT_EQ(platform.bytes_written(), "PLAY\r 0 \r\r");
}

TEST_F(LinkMessages, NonEmptyReadDropsEmptyLinesAndModemLineFeeds) {
  LinkLine& link = line_sending("\r   \r\n\rM \r\n\r");
  EXPECT_EQ(read_non_empty_message(link), "M ");                 // whole, trailing blank kept
  EXPECT_THROW(read_non_empty_message(link), TimeLimitReached);  // nothing else is a message
}

// The match is exact: case, a trailing blank or extra letters each make a different text.
TEST_F(LinkMessages, WaitingForAWordDropsEveryOtherTextWhole) {
  LinkLine& link = line_sending("Q\rplay\rPLAY \rPLAYING\r\rPLAY\r 7 \r");
  std::string last_read;
  wait_for_word(link, kPlayMessage, last_read);
  EXPECT_EQ(last_read, "PLAY");
  EXPECT_EQ(link.read_item(), "7 ");  // the line after the word is still there
}

TEST_F(LinkMessages, DumpReadTakesExactlyOneHundredLinesEmptyOnesIncluded) {
  std::string bytes;
  for (int square = 0; square < 100; ++square) {
    bytes += square == 0 ? "P\r" : square == 57 ? "H\r" : square == 98 ? "M\r" : "\r";
  }
  LinkLine& link = line_sending(bytes + "AGAIN\r");
  std::array<CellCode, 100> grid{};
  // The filler shows up any square the read skips, since an empty line must also store open water.
  grid.fill('X');
  std::vector<int> squares_told;
  read_grid_dump(link, grid, [&](int square) {
    squares_told.push_back(square);
    // Each cell is filled before its square is told.
    EXPECT_NE(grid[square], 'X') << square;
  });
  ASSERT_EQ(squares_told.size(), 100U);
  EXPECT_EQ(squares_told.front(), 0);
  EXPECT_EQ(squares_told.back(), 99);
  EXPECT_EQ(grid[0], 'P');
  EXPECT_EQ(grid[57], kHitShip);
  EXPECT_EQ(grid[98], kMissed);
  EXPECT_EQ(grid[1], kOpenWater);
  EXPECT_EQ(link.read_item(), "AGAIN");
}

TEST_F(LinkMessages, DumpOfAnUntouchedFleetIsEightyFiveEmptyLinesAndFifteenLetters) {
  LinkLine& link = line_sending("");
  std::array<CellCode, 110> grid{};
  for (int square : {0, 1, 2, 3, 4, 10, 11, 12, 13, 20, 21, 22, 57, 58, 99}) {
    grid[square] = 'C';
  }
  grid[105] = 'X';  // below row J: never part of the dump
  write_grid_dump(link, grid);
  const std::string bytes = platform.bytes_written();
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 100);
  // One carriage return for each of 100 squares plus 15 letters.
  EXPECT_EQ(bytes.size(), 115U);
  EXPECT_EQ(bytes.substr(0, 12), "C\rC\rC\rC\rC\r\r\r");
}

TEST(ShotText, IsTheNumberBetweenTwoBlanks) {
  EXPECT_EQ(shot_text(0), " 0 ");
  EXPECT_EQ(shot_text(9), " 9 ");
  EXPECT_EQ(shot_text(34), " 34 ");
  EXPECT_EQ(shot_text(99), " 99 ");
}

// A tie goes to the even side, so 98.5 stays on the board as 98 while 99.5 becomes 100. Results
// are not clamped to 0..99, and text that starts with no number gives 0.
TEST(ShotSquareValue, RoundsHalvesToTheEvenNeighbour) {
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {" 34 ", 34},  {"q", 0},      {"0.5", 0},     {"1.5", 2},    {"2.5", 2},
      {"99.5", 100}, {"98.5", 98},  {"109.5", 110}, {"-0.4", 0},   {"-0.6", -1},
      {"-1.5", -2},  {"3.4999", 3}, {"M", 0},       {"12 34", 12},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(shot_square_value(test.text), test.value);
  }
  // Too many digits for a double give infinity, not an exception.
  EXPECT_TRUE(std::isinf(shot_square_value(std::string(500, '1'))));
}

TEST(CellText, EveryCodeTravelsAsItsCharacterAndWaterAsNothing) {
  for (CellCode cell : {kOpenWater, kMissed, kHitShip, CellCode{'C'}, CellCode{'P'}}) {
    EXPECT_EQ(cell_code(cell_text(cell)), cell) << int{cell};
  }
  EXPECT_EQ(cell_text(kOpenWater), "");
  EXPECT_EQ(cell_text('S'), "S");
  // Text longer than one character is no cell code and reads as water.
  EXPECT_EQ(cell_code("CB"), kOpenWater);
}

}  // namespace
}  // namespace vesk
