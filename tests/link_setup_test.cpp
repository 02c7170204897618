/*
 * Drives the modem set-up from the port question to a made or abandoned call, with scripted keys
 * against a fake modem on virtual time. A test gives a rule that maps each command line to a
 * reply, queues keys, pauses and callbacks on the platform, and only then starts the set-up, which
 * plays the script. The result tells how it ended: no value for a connection, 0 for Esc, 1 for a
 * failure. Bytes sent are read from the fake's log or the platform's record, and passing screens
 * from copies that callbacks take mid-script.
 */
#include "link/link_setup.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "display/errors.h"
#include "display/headless/headless_platform.h"
#include "display/palette.h"
#include "link/transport/input_queue.h"
#include "link/vesklink.h"
#include "tests/support/fake_modem_port.h"
#include "tests/support/last_words.h"
#include "tests/support/screen_probe.h"

namespace vesk {
namespace {

using testing::error_screen_words;
using testing::FakeModemPort;
using testing::kModemNotResponding;
using testing::last_words_of;
using testing::row_is_blank;
using testing::text_at;

constexpr char kEsc[] = "\x1b";
// Follows the echoed command and its "\r", so the modem's first line is the echo and "OK" comes
// only after an empty line.
constexpr std::string_view kEchoAndOk = "\r\nOK\r\n";

// A modem with factory settings: it echoes each command, answers "OK", and reports
// `connect_line` once a dial or answer command arrives.
FakeModemPort::Rule echoing_modem(const std::string& connect_line = "\r\nCONNECT\r\n") {
  // Captured by value: the rule is called long after the argument, often a temporary made from the
  // default, is gone.
  return [connect_line](const std::string& line) {
    std::string reply = line + "\r" + std::string(kEchoAndOk);
    // The line arrives without its "\r", so the answer command can be compared whole, while dial
    // commands are matched by their start because a number follows.
    if (line.rfind("AT DT", 0) == 0 || line.rfind("atdt", 0) == 0 || line == "AT S0 = 1" ||
        line.rfind("ATDT", 0) == 0) {
      reply += connect_line;
    }
    return reply;
  };
}

// One set-up run with a fake modem on a port. Script the platform first, then call run(); the
// checks afterwards use the log, since the port itself may be gone.
struct SetupFixture {
  explicit SetupFixture(FakeModemPort::Rule rule, int port_number = 1) {
    // The raw pointer and the log must be taken before the move, which hands the port to the
    // platform.
    auto fake = std::make_unique<FakeModemPort>(platform.clock_for_ports(), std::move(rule));
    port = fake.get();
    log = fake->log();
    platform.attach_link_port(port_number, std::move(fake));
    // Ten minutes of virtual time, well above the longest script here, so a set-up that waits
    // forever still stops.
    platform.set_time_limit(10 * 60 * 1000.0);
  }

  // The set-up's result; a script that runs out first fails the test.
  std::optional<int> run() {
    try {
      return run_link_setup(machine, state);
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "the script ended inside the set-up";
      // Differs from the results the tests expect (0, 1 or no value), so the caller's own check
      // fails too instead of passing by chance.
      return -1;
    }
  }

  // Must stay declared before the machine, which is initialised with it; members are built in this
  // order and destroyed in reverse.
  HeadlessPlatform platform;
  Machine machine{platform};
  LinkState state;
  FakeModemPort* port = nullptr;  // valid until the program closes the port
  // Shared with the fake, so what was written and whether the port was closed can still be read
  // after the port is destroyed.
  std::shared_ptr<const FakeModemPort::Log> log;
};

TEST(LinkSetup, ShowsTheSetupScreenAndIgnoresOtherKeysAtThePortQuestion) {
  SetupFixture fixture(echoing_modem());
  std::optional<Screen> shown;
  // "3", "A" and Enter answer nothing, so the copy shows the question still standing. It has to be
  // taken before Esc, because the rows are blank once the set-up has ended.
  fixture.platform.type("3A\r").then([&] { shown = fixture.machine.screen; }).press(kEsc);
  EXPECT_EQ(fixture.run(), 0);
  ASSERT_TRUE(shown);
  struct Text {
    int row;
    int column;
    std::string_view text;
    int colour;
  };
  for (const Text& text : {
           Text{4, 6, "This program requires a HAYES compatible modem.  Turn modem on now!",
                kWhite},
           Text{6, 11, "WHICH COMMUNICATIONS PORT IS YOUR MODEM ATTACHED? (1 OR 2)", kYellow},
           Text{19, 30, "PRESS [ESC] TO EXIT", kYellow},
       }) {
    // Cells are addressed by row and column from 1, and each text runs right from its starting
    // column. A wrong character stops the test, a wrong colour is only noted.
    for (std::size_t k = 0; k < text.text.size(); ++k) {
      const TextCell& cell = shown->cell(text.row, text.column + static_cast<int>(k));
      ASSERT_EQ(cell.character, static_cast<std::uint8_t>(text.text[k])) << text.text;
      EXPECT_EQ(cell.foreground, text.colour) << text.text;
    }
  }
  EXPECT_TRUE(fixture.machine.platform().display_open()) << "the graphics probe opened it";
  EXPECT_EQ(fixture.platform.bytes_written(), "") << "no port was opened";
  for (int row = 1; row <= kTextRows; ++row) {
    EXPECT_TRUE(row_is_blank(fixture.machine.screen, row)) << "row " << row;
  }
}

// Built without the fixture, which would attach a port. The run goes through run_vesklink, where
// the failed opening ends as status 1 and an error screen.
TEST(LinkSetup, AnAbsentPortEndsOnTheErrorScreenWithSixtyEight) {
  HeadlessPlatform platform;
  Machine machine(platform);
  platform.type("2");
  EXPECT_EQ(run_vesklink(machine), 1);
  EXPECT_EQ(platform.last_words(), error_screen_words(68));
  EXPECT_EQ(machine.screen.cell(1, 1).foreground, kYellow);
}

// No key is scripted, so the failure has to come before the set-up asks its first question.
TEST(LinkSetup, NoDisplayEndsOnTheErrorScreenWithFive) {
  HeadlessPlatform platform;
  platform.set_display_available(false);
  Machine machine(platform);
  EXPECT_EQ(run_vesklink(machine), 1);
  EXPECT_EQ(platform.last_words(), error_screen_words(5));
}

struct ModemReplyCase {
  const char* name;
  std::string reply;  // what the modem sends after "AT Z"
  bool passes;
};

// gtest finds this through the parameter's namespace, so it must stay beside its type; otherwise a
// failure message would show raw bytes.
void PrintTo(const ModemReplyCase& reply, std::ostream* out) {
  *out << reply.name << (reply.passes ? ", passes" : ", fails");
}

class ModemCheck : public ::testing::TestWithParam<ModemReplyCase> {};

TEST_P(ModemCheck, AcceptsOnlyZeroOkOrTheEchoAsTheFirstLine) {
  const ModemReplyCase& reply = GetParam();
  // The same reply goes to any command. Capturing by reference is fine because the parameter lives
  // as long as the test.
  SetupFixture fixture([&](const std::string&) { return reply.reply; });
  std::optional<Screen> menu;
  // The pause outlasts the ten seconds a silent modem is given, so a failing case ends inside it
  // and the Esc is reached only when the menu is up.
  fixture.platform.type("1").pause(20'000).then([&] { menu = fixture.machine.screen; });
  fixture.platform.press(kEsc);
  const auto status = fixture.run();
  EXPECT_EQ(fixture.log->written.substr(0, 5), "AT Z\r");
  if (reply.passes) {
    EXPECT_EQ(status, 0) << "Esc at the call menu";
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->cell(11, 30).character, '1');
    EXPECT_EQ(menu->cell(13, 30).character, '2');
    EXPECT_EQ(menu->cell(13, 30).foreground, kYellow);
    EXPECT_EQ(fixture.platform.last_words(), "");
  } else {
    EXPECT_EQ(status, 1);
    EXPECT_EQ(fixture.platform.last_words(), last_words_of(kModemNotResponding));
    EXPECT_EQ(fixture.machine.screen.cell(1, 1).foreground, kYellow);
  }
  // Holds for both outcomes: the port is closed after Esc at the menu as well as after a failed
  // check.
  EXPECT_TRUE(fixture.log->closed);
}

// Only the text before the first "\r" counts, in either case of letters. "AT Z\r\r\nOK\r\n" passes
// on its echo, but "\r\nOK\r\n" fails: its first line is empty and the "OK" behind it comes too
// late.
INSTANTIATE_TEST_SUITE_P(
    LinkSetup, ModemCheck,
    ::testing::Values(ModemReplyCase{"Echo", "AT Z\r\r\nOK\r\n", true},
                      ModemReplyCase{"EchoInLowerCase", "at z\r", true},
                      ModemReplyCase{"NumericZero", "0\r", true},
                      ModemReplyCase{"OkAlone", "ok\r", true},
                      ModemReplyCase{"OkAfterAnEmptyLine", "\r\nOK\r\n", false},
                      ModemReplyCase{"AnotherWord", "ERROR\r", false},
                      ModemReplyCase{"Silence", "", false}),
    [](const ::testing::TestParamInfo<ModemReplyCase>& item) { return item.param.name; });

TEST(LinkSetup, ASilentModemIsGivenUpAfterTenSeconds) {
  SetupFixture fixture([](const std::string&) { return std::string(); });
  fixture.platform.type("1");
  EXPECT_EQ(fixture.run(), 1);
  // Both bounds are on the clock's reading, not on a difference, so the key and the opening of the
  // port must fit into the 100 ms of slack.
  EXPECT_GE(fixture.platform.now_ms(), 10'000.0);
  EXPECT_LT(fixture.platform.now_ms(), 10'100.0);
}

// One entry at the phone-number prompt, together with what the port reports about the call's
// direction, since both bear on the opening flag.
struct DialCase {
  const char* name;
  std::string typed;  // at the phone-number prompt, Enter included
  CallDirection direction;
  std::string command;  // the dial line written
  int opening_flag;
};

void PrintTo(const DialCase& dial, std::ostream* out) {
  *out << dial.name << ", opening flag " << dial.opening_flag;
}

class Dialling : public ::testing::TestWithParam<DialCase> {};

TEST_P(Dialling, WritesTheDialLineAndSetsTheOpeningFlag) {
  const DialCase& dial = GetParam();
  SetupFixture fixture(echoing_modem());
  fixture.port->set_call_direction(dial.direction);
  // The first pause lets the modem's answer to "AT Z" come in, so that the second "1" reaches the
  // call menu. The last one keeps the script alive until "CONNECT" has been read.
  fixture.platform.type("1").pause(1000).type("1").type(dial.typed).pause(5000);
  EXPECT_EQ(fixture.run(), std::nullopt);
  EXPECT_EQ(fixture.log->written, "AT Z\r" + dial.command);
  EXPECT_EQ(fixture.state.opening_flag, dial.opening_flag);
  // The echo's letters T and O went in too.
  EXPECT_NE(fixture.state.connect_collector.find("CONNECT"), std::string::npos);
  EXPECT_EQ(fixture.state.last_read_text, "");
}

// A plain entry gets "AT DT " in front, even an empty one; an entry that is already a command goes
// out as typed. With the direction unknown, "5551234" gives flag 1 but "atdt 5" gives 0, while a
// typed "ATDT" gives 1 when the port reports a dialled call. In the last case the backspace
// removes the "x", leaving "host:7".
INSTANTIATE_TEST_SUITE_P(
    LinkSetup, Dialling,
    ::testing::Values(
        DialCase{"DigitsOnly", "5551234\r", CallDirection::unknown, "AT DT 5551234\r", 1},
        DialCase{"EmptyEntry", "\r", CallDirection::unknown, "AT DT \r", 1},
        DialCase{"LowerCaseCommand", "atdt 5\r", CallDirection::unknown, "atdt 5\r", 0},
        DialCase{"CommandToTheBuiltInModem", "ATDT arc.example:7000\r", CallDirection::dialled,
                 "ATDT arc.example:7000\r", 1},
        DialCase{"HostTypedWithBackspaces", "hosx\bt:7\r", CallDirection::dialled, "AT DT host:7\r",
                 1}),
    [](const ::testing::TestParamInfo<DialCase>& item) { return item.param.name; });

TEST(LinkSetup, TheAnsweringSideDoesNotOpenWhateverWasTypedBefore) {
  SetupFixture fixture(echoing_modem());
  fixture.port->set_call_direction(CallDirection::answered);
  std::optional<Screen> waiting;
  // Only 10 ms after the key, because the waiting text has to be copied before "CONNECT" has come
  // in.
  fixture.platform.type("1").pause(1000).type("2").pause(10).then(
      [&] { waiting = fixture.machine.screen; });
  fixture.platform.pause(5000);
  EXPECT_EQ(fixture.run(), std::nullopt);
  EXPECT_EQ(fixture.log->written, "AT Z\rAT S0 = 1\r");
  EXPECT_EQ(fixture.state.opening_flag, 0);
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->cell(16, 30).character, 'W');
  EXPECT_EQ(waiting->cell(16, 30).foreground, 16 + kWhite) << "blinking bright white";
}

// This modem answers nothing but "AT Z", so neither call can connect. Each Esc adds "+++\r" and
// "AT Z\r": one abandons the dial, the next the wait for a call, and the last, at the menu, ends
// the set-up with 0.
TEST(LinkSetup, EscWhileDiallingResetsTheModemAndReturnsToTheMenu) {
  SetupFixture fixture(
      [](const std::string& line) { return line == "AT Z" ? std::string("OK\r") : std::string(); });
  std::optional<Screen> menu_again;
  fixture.platform.type("1").pause(1000).type("1").type("123\r").pause(2000).press(kEsc);
  fixture.platform.pause(10).then([&] { menu_again = fixture.machine.screen; });
  fixture.platform.type("2").pause(1000).press(kEsc).pause(10).press(kEsc);
  EXPECT_EQ(fixture.run(), 0);
  EXPECT_EQ(fixture.log->written, "AT Z\rAT DT 123\r+++\rAT Z\rAT S0 = 1\r+++\rAT Z\r");
  EXPECT_EQ(fixture.state.opening_flag, 0);
  ASSERT_TRUE(menu_again);
  EXPECT_TRUE(row_is_blank(*menu_again, 16, 24)) << "the prompt and the number are gone";
  EXPECT_EQ(menu_again->cell(13, 30).character, '2');
}

struct HangUpCase {
  const char* name;
  bool real_modem;
};

void PrintTo(const HangUpCase& hang_up, std::ostream* out) {
  *out << hang_up.name;
}

class EscHangUp : public ::testing::TestWithParam<HangUpCase> {};

// A real modem escapes only when its guard time of silence follows "+++": the reset waits for
// it, and what the modem says meanwhile is read and dropped. The built-in modem needs no wait.
TEST_P(EscHangUp, ARealModemsResetWaitsOutItsGuardTime) {
  SetupFixture fixture(
      [](const std::string& line) { return line == "AT Z" ? std::string("OK\r") : std::string(); });
  fixture.port->set_escape_needs_guard_time(GetParam().real_modem);
  fixture.platform.type("1").pause(1000).type("1").type("123\r").pause(2000);
  // Queued just before Esc, so these six bytes come in while the set-up is hanging up.
  fixture.platform.then([&] { fixture.port->send("\r\nOK\r\n"); }).press(kEsc);
  fixture.platform.pause(3000).press(kEsc);
  EXPECT_EQ(fixture.run(), 0);

  // The same bytes either way
  EXPECT_EQ(fixture.log->written, "AT Z\rAT DT 123\r+++\rAT Z\r");
  // -1 means not seen yet. The loop relies on it to pass over the "AT Z" that opened the session,
  // before the pluses.
  double pluses_at_ms = -1;
  double next_at_ms = -1;
  double reset_at_ms = -1;
  for (const RecordedBytes& record : fixture.platform.line_record()) {
    if (record.direction != RecordedBytes::Direction::written) {
      continue;
    }
    if (record.bytes.starts_with("+++")) {
      pluses_at_ms = record.at_ms;
      // A record can hold more than the pluses: with "+++\r" in one piece the next byte left at
      // the same moment, so both times are equal. Otherwise the next written record gives the
      // time.
      if (record.bytes.size() > 3) {
        next_at_ms = record.at_ms;
      }
    } else if (pluses_at_ms >= 0 && next_at_ms < 0) {
      next_at_ms = record.at_ms;
    }
    if (record.bytes.find("AT Z") != std::string::npos && pluses_at_ms >= 0) {
      reset_at_ms = record.at_ms;
    }
  }
  ASSERT_GE(pluses_at_ms, 0);
  if (GetParam().real_modem) {
    // but only after more than a second of silence after "+++"
    EXPECT_GT(next_at_ms - pluses_at_ms, 1000.0);
    EXPECT_LT(reset_at_ms - pluses_at_ms, 2000.0) << "the menu comes back promptly";
    // and what came meanwhile was read and went nowhere
    std::string taken_meanwhile;
    for (const RecordedBytes& record : fixture.platform.line_record()) {
      // Strictly between the two times, so bytes read before the hang-up or after the silence are
      // not counted.
      if (record.direction == RecordedBytes::Direction::taken && record.at_ms > pluses_at_ms &&
          record.at_ms < next_at_ms) {
        taken_meanwhile += record.bytes;
      }
    }
    EXPECT_EQ(taken_meanwhile, "\r\nOK\r\n");
    EXPECT_EQ(fixture.state.connect_collector, "") << "dropped, not collected";
  } else {
    EXPECT_EQ(next_at_ms, pluses_at_ms);
    EXPECT_EQ(reset_at_ms, pluses_at_ms);
  }
}

INSTANTIATE_TEST_SUITE_P(LinkSetup, EscHangUp,
                         ::testing::Values(HangUpCase{"BuiltInModem", false},
                                           HangUpCase{"RealModem", true}),
                         [](const ::testing::TestParamInfo<HangUpCase>& item) {
                           return std::string(item.param.name);
                         });

TEST(LinkSetup, KeysWhileWaitingGoToTheModemUnshown) {
  SetupFixture fixture(
      [](const std::string& line) { return line == "AT Z" ? std::string("0\r") : std::string(); });
  // Once the modem waits for a call, typed keys are passed on as they are, Enter included, so
  // "ATH\r" stands between the answer command and the hang-up.
  fixture.platform.type("1").pause(500).type("2").pause(10).type("ATH\r").pause(10).press(kEsc);
  fixture.platform.pause(10).press(kEsc);
  EXPECT_EQ(fixture.run(), 0);
  EXPECT_EQ(fixture.log->written, "AT Z\rAT S0 = 1\rATH\r+++\rAT Z\r");
}

TEST(LinkSetup, RingThenConnectByteByByteFillsTheCollector) {
  SetupFixture fixture(
      [](const std::string& line) { return line == "AT Z" ? std::string("0\r") : std::string(); });
  fixture.platform.type("1").pause(500).type("2").pause(10).then(
      [&] { fixture.port->send("\r\nRING\r\n\r\nCONNECT\r\n"); });
  fixture.platform.pause(5000);
  EXPECT_EQ(fixture.run(), std::nullopt);
  // Of "RING" only the "N" occurs in "CONNECT", so it alone is kept. The word is then recognised
  // at the collector's end, whatever stands before it.
  EXPECT_EQ(fixture.state.connect_collector, "NCONNECT");
}

TEST(LinkSetup, LettersThatDoNotSpellConnectKeepTheCollectorShortAndConnectStillCounts) {
  // Given a modem that, once asked to answer, sends "C" after "C" for minutes at the line's pace
  SetupFixture fixture(
      [](const std::string& line) { return line == "AT Z" ? std::string("0\r") : std::string(); });
  fixture.platform.type("1").pause(500).type("2");
  constexpr int kBursts = 4;
  constexpr std::size_t kLettersPerBurst = 500;
  for (int burst = 0; burst < kBursts; ++burst) {
    fixture.platform.then([&] { fixture.port->send(std::string(kLettersPerBurst, 'C')); });
    // As long as the 500 letters take to arrive, so each burst is used up before the next and the
    // letters are read singly instead of piling up and being dropped.
    fixture.platform.pause(static_cast<double>(kLettersPerBurst) * InputQueue::kByteMs);
  }
  // Then the collector, which takes them one at a time, holds only the latest of them
  std::size_t longest = 0;
  // Sampled once, after all 2000 letters and before the rest of the word is sent.
  fixture.platform.then([&] {
    longest = fixture.state.connect_collector.size();
    EXPECT_EQ(fixture.state.connect_collector.find_first_not_of('C'), std::string::npos);
  });
  // and the last "C" with the letters after it still makes the connection
  fixture.platform.then([&] { fixture.port->send("ONNECT\r\n"); }).pause(1000);
  EXPECT_EQ(fixture.run(), std::nullopt);
  EXPECT_EQ(longest, kItemLength);
  // The "C" in front of the word shows that older letters are still held when the match is made;
  // the collector is not emptied first.
  EXPECT_TRUE(fixture.state.connect_collector.ends_with("CCONNECT"));
}

// send_burst makes all seven letters wait at once and they are discarded unread, whereas send
// delivers them one by one. The empty collector is checked between the two, so the final "CONNECT"
// can come only from the second.
TEST(LinkSetup, BytesWaitingTogetherAreDroppedEvenWhenTheySpellConnect) {
  SetupFixture fixture(
      [](const std::string& line) { return line == "AT Z" ? std::string("0\r") : std::string(); });
  fixture.platform.type("1").pause(500).type("2").pause(10).then(
      [&] { fixture.port->send_burst("CONNECT"); });
  fixture.platform.pause(3000).then([&] {
    EXPECT_EQ(fixture.state.connect_collector, "");
    fixture.port->send("CONNECT\r");
  });
  fixture.platform.pause(3000);
  EXPECT_EQ(fixture.run(), std::nullopt);
  EXPECT_EQ(fixture.state.connect_collector, "CONNECT");
}

// The rest of the line after "CONNECT" is kept as text, leading space included. With no speed that
// text is empty, and "PLAY" must still be there for the game to read.
TEST(LinkSetup, ASpeedAfterConnectIsReadWithoutEatingTheNextLine) {
  for (const std::string connect_line : {"\r\nCONNECT 1200\r\n", "\r\nCONNECT\r\n"}) {
    SetupFixture fixture(echoing_modem(connect_line + "PLAY\r"));
    fixture.platform.type("1").pause(1000).type("1").type("5\r").pause(5000);
    EXPECT_EQ(fixture.run(), std::nullopt);
    // The two lines are 16 and 11 characters long, so 12 tells the one with a speed from the one
    // without.
    EXPECT_EQ(fixture.state.last_read_text, connect_line.size() > 12 ? " 1200" : "");
    // After a connection the port stays open and attached to the platform, ready for the game's
    // own reader.
    LinkLine line(fixture.machine, *fixture.platform.link_port());
    EXPECT_EQ(line.read_item(), "PLAY") << connect_line;
  }
}

TEST(LinkSetup, EscAtThePromptReturnsToTheMenuAndClearsAWrappedNumber) {
  SetupFixture fixture(echoing_modem());
  std::optional<Screen> typed;
  std::optional<Screen> menu_again;
  // Counting from column 45, row 16 takes 36 digits and rows 17 and 18 take 160, which leaves four
  // for the start of row 19, the row of the exit hint.
  const std::string long_number(200, '7');
  fixture.platform.type("1").pause(1000).type("1").type(long_number).then([&] {
    typed = fixture.machine.screen;
  });
  fixture.platform.press(kEsc).pause(10).then([&] { menu_again = fixture.machine.screen; });
  fixture.platform.press(kEsc);
  EXPECT_EQ(fixture.run(), 0);
  EXPECT_EQ(fixture.log->written, "AT Z\r") << "nothing dialled";
  ASSERT_TRUE(typed && menu_again);
  EXPECT_EQ(typed->cell(16, 45).character, '7');
  EXPECT_EQ(typed->cell(16, 45).foreground, kWhite);
  EXPECT_EQ(typed->cell(18, 80).character, '7') << "the echo wrapped onto rows 17 and 18";
  EXPECT_EQ(typed->cell(19, 1).character, '7');
  for (int row = 16; row <= 18; ++row) {
    EXPECT_TRUE(row_is_blank(*menu_again, row, row == 16 ? 24 : 1)) << "row " << row;
  }
  // The stray digits share this row with the hint, so clearing them means that the hint has to be
  // there again afterwards.
  EXPECT_EQ(text_at(*menu_again, 19, 30, 19), "PRESS [ESC] TO EXIT") << "written again";
  EXPECT_EQ(menu_again->cell(19, 1).character, ' ');
}

TEST(LinkSetup, ClosingTheWindowWhileWaitingHangsUpAndWritesNothingMore) {
  SetupFixture fixture(
      [](const std::string& line) { return line == "AT Z" ? std::string("0\r") : std::string(); });
  // The exception is thrown from inside the script, in the middle of the wait, and must pass
  // through run_vesklink to its caller instead of becoming a status.
  fixture.platform.type("1").pause(500).type("2").pause(100).then([] { throw ProgramExit{0}; });
  EXPECT_THROW(run_vesklink(fixture.machine, fixture.state), ProgramExit);
  // Unlike Esc, this way out sends no "+++" and no reset; the call ends by closing the port and
  // detaching it from the platform.
  EXPECT_EQ(fixture.log->written, "AT Z\rAT S0 = 1\r");
  EXPECT_TRUE(fixture.log->closed);
  EXPECT_EQ(fixture.platform.link_port(), nullptr);
}

}  // namespace
}  // namespace vesk
