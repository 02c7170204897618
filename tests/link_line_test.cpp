/*
 * Feeds scripted bytes through a fake modem port into a LinkLine and checks what comes out. Each
 * test builds a LineFixture, which queues the bytes before the line is opened, then reads or
 * writes through the line. Items and whole lines are cut by different rules, so they are tested
 * apart. The last tests cover written bytes and the LineLost exception, raised by a read or by a
 * key poll.
 */
#include "link/link_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "display/headless/headless_platform.h"
#include "tests/support/fake_modem_port.h"

namespace vesk {
namespace {

using testing::FakeModemPort;

// A machine on the headless platform whose port 1 has already received `bytes`.
struct LineFixture {
  explicit LineFixture(std::string_view bytes) {
    auto fake = std::make_unique<FakeModemPort>(platform.clock_for_ports(), nullptr);
    // Taken before the move below empties the unique_ptr; tests use it to drop the carrier and
    // read the log.
    port = fake.get();
    port->send(bytes);
    platform.attach_link_port(1, std::move(fake));
    line = std::make_unique<LinkLine>(machine, platform.open_link_port(1));
  }
  // Declaration order matters: the line is destroyed first, then the machine, then the platform
  // they were built on.
  HeadlessPlatform platform;
  Machine machine{platform};
  FakeModemPort* port = nullptr;
  std::unique_ptr<LinkLine> line;
};

struct ItemCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> items;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ItemCase.
void PrintTo(const ItemCase& item, std::ostream* out) {
  *out << item.name << ", " << item.items.size() << " items";
}

class ReadItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ReadItem, GivesTheTextsInOrder) {
  LineFixture fixture(GetParam().bytes);
  for (const std::string& expected : GetParam().items) {
    EXPECT_EQ(fixture.line->read_item(), expected);
  }
}

// Leading blanks go and trailing ones stay, so " 34 \r" gives "34 ". A CR right after an LF is
// dropped with it, so "AB\n\rCD\r" is one item.
INSTANTIATE_TEST_SUITE_P(
    LinkLine, ReadItem,
    ::testing::Values(
        ItemCase{"ShotWithItsBlanks", " 34 \r", {"34 "}},
        ItemCase{"EmptyLinesAreEmptyTexts", "\r  \rM\r", {"", "", "M"}},
        ItemCase{"CommaEndsAnItem", "A,B\r", {"A", "B"}},
        ItemCase{"CrLfEndsOneTextAndItsLfVanishes", "CONNECT\r\nPLAY\r", {"CONNECT", "PLAY"}},
        ItemCase{"LineFeedsDroppedWherever", "P\nL\nAY\r", {"PLAY"}},
        ItemCase{"CrDirectlyAfterLfDoesNotEnd", "AB\n\rCD\r", {"ABCD"}},
        ItemCase{"LfCrAtTheStartOfARead", "\n\rQ\r", {"Q"}},
        ItemCase{"BlanksInsideAreKept", "  M  X \r", {"M  X "}},
        ItemCase{"NulAndHighBytesKept", std::string("\0\xff\r", 3), {std::string("\0\xff", 2)}}),
    [](const ::testing::TestParamInfo<ItemCase>& item) { return item.param.name; });

TEST(LinkLine, AnItemKeepsAtMost255CharactersAndReadsPastTheRest) {
  LineFixture fixture(std::string(4000, '7') + "\rNEXT\r");
  EXPECT_EQ(fixture.line->read_item(), std::string(kItemLength, '7'));
  // The surplus sevens were consumed up to their CR, not left over as a second item.
  EXPECT_EQ(fixture.line->read_item(), "NEXT");
}

TEST(LinkLine, ReadLineKeepsBlanksAndCommasAndEndsAtCr) {
  LineFixture fixture(" 1200, V42\r\nAT Z\r");
  EXPECT_EQ(fixture.line->read_line(), " 1200, V42");
  // Unlike read_item, read_line keeps the LF that follows a CR, as the start of the next line.
  EXPECT_EQ(fixture.line->read_line(), "\nAT Z");
}

TEST(LinkLine, ReadsWaitOnTheClockForEachByte) {
  LineFixture fixture("PLAY\r");
  const double start = fixture.platform.now_ms();
  EXPECT_EQ(fixture.line->read_item(), "PLAY");
  // Five bytes have four gaps between them, so the bound holds even if the first is ready at once.
  EXPECT_GE(fixture.platform.now_ms() - start, 4 * InputQueue::kByteMs);
}

TEST(LinkLine, ReadsGetTheBytesBeforeADropThenTheLineIsLost) {
  LineFixture fixture("M\r");
  fixture.port->drop_carrier();
  EXPECT_EQ(fixture.line->read_item(), "M");
  // Only a read that finds no bytes left reports the loss.
  EXPECT_THROW(fixture.line->read_item(), LineLost);
}

TEST(LinkLine, WritesTheTextWithOrWithoutItsCr) {
  LineFixture fixture("");
  fixture.line->write("AT Z", true);
  fixture.line->write("x", false);
  fixture.line->write("", true);
  EXPECT_EQ(fixture.port->log()->written, "AT Z\rx\r");
  EXPECT_EQ(fixture.platform.bytes_written(), "AT Z\rx\r");
}

TEST(LinkLine, APumpWhileTheCarrierIsWatchedEndsWithLineLost) {
  LineFixture fixture("PLAY\r");
  fixture.platform.watch_carrier(true);
  fixture.platform.pause(5000).type("x");
  // The key comes after a 5000 ms pause, so this poll finds none and, with the carrier up, does
  // not throw.
  EXPECT_EQ(fixture.machine.read_key(), "");
  fixture.port->drop_carrier();
  EXPECT_THROW(fixture.machine.read_key(), LineLost);
  fixture.platform.watch_carrier(false);
  EXPECT_NO_THROW(fixture.machine.read_key());
}

}  // namespace
}  // namespace vesk
