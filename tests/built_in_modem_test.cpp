/*
 * Feeds bytes and times straight into BuiltInModem and compares the exact text that comes back,
 * with no pacing in between. Time is a number the test passes to write and service, so a deadline
 * can be checked to the millisecond. Output is read only up to a carrier drop; take_drop has to
 * pass that point before the words behind it can be read. Calls are set up either by dialling a
 * host that answers or by letting a caller ring in and advancing to the ring that is answered, and
 * the parameterised suites run tables of cases through one sequence of steps each.
 */
#include "link/transport/built_in_modem.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/memory_network.h"

namespace vesk {
namespace {

constexpr int kListenPort = 6401;
// Answers in words have a CR and LF on both sides; the numeric form, tested below, is a digit and
// a CR.
const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";
const std::string kConnect = "\r\nCONNECT\r\n";
const std::string kRing = "\r\nRING\r\n";
const std::string kNoCarrier = "\r\nNO CARRIER\r\n";
const std::string kNoAnswer = "\r\nNO ANSWER\r\n";

// The modem on an in-memory network, with the time in the test's hands.
class ModemTest : public ::testing::Test {
 protected:
  MemoryNetwork network;
  std::vector<std::string> reports;
  // Declared after network and reports because members are built in order: the modem is
  // constructed on the one, and its callback appends to the other.
  BuiltInModem modem{network, kListenPort,
                     [this](const std::string& report) { reports.push_back(report); }};
  double now_ms = 0;

  // The program writes `bytes`; what the modem says back, up to a carrier drop.
  std::string send(std::string_view bytes) {
    // Write and service get the same time, so nothing that waits for a later moment, such as a
    // ring or a dial timeout, can come back from this call unless now_ms was moved beforehand.
    modem.write(bytes, now_ms);
    modem.service(now_ms);
    return said();
  }
  // Stopping at the drop keeps the two sides of a lost line apart. A test that expects NO CARRIER
  // has to call take_drop first, or it reads an empty string.
  std::string said() { return modem.take_output(modem.output_before_drop()); }
  std::string advance(double milliseconds) {
    // The whole span is one jump followed by one service call, so the modem sees only the end time
    // and none of the moments between.
    now_ms += milliseconds;
    modem.service(now_ms);
    return said();
  }
  // The command is echoed even though it turns the echo off, because its bytes arrived while the
  // echo was on. A failed assertion here leaves this helper but not the test that called it.
  void echo_off() { ASSERT_EQ(send("ATE0\r"), "ATE0\r" + kOk); }

  // A call placed to a host that answers, in data mode; the far end.
  std::shared_ptr<MemoryPeer> dial_peer() {
    network.set_host("peer.example", HostAnswer::answers);
    // Comparing the end only lets this helper work with the echo on or off. It uses EXPECT because
    // the ASSERT macros return without a value and so do not fit a function that returns one.
    EXPECT_TRUE(send("ATDT peer.example\r").ends_with(kConnect));
    return network.calls().back()->peer;
  }
  // A caller on the listening port, seen by the modem as it arrives.
  std::shared_ptr<MemoryPeer> ring_in() {
    auto caller = network.call_in(kListenPort);
    EXPECT_NE(caller, nullptr) << "nobody listens";
    // The modem learns of the caller in this service call, and the wait of kFirstRingMs before the
    // first ring runs from this time.
    modem.service(now_ms);
    return caller;
  }
  // "+++" after a second's silence.
  std::string escape() {
    // Moves the time without servicing, so the silence and the three pluses reach the modem in a
    // single step. A call must be up and in data mode.
    now_ms += kEscapeGuardMs;
    return send("+++");
  }
};

// --- Commands and their answers. ---

struct CommandCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and free of
  // blanks and punctuation.
  const char* name;
  const char* line;
  std::string answer;
};

// GoogleTest finds this overload through the type's namespace and prints the command line in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const CommandCase& command_case, std::ostream* out) {
  *out << '"' << command_case.line << '"';
}

class ModemCommands : public ModemTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ModemCommands, AnswerInWords) {
  // With the echo off the answer stands alone. That holds for ATE1 as well: its own bytes came in
  // before the echo was back on.
  echo_off();
  EXPECT_EQ(send(std::string(GetParam().line) + "\r"), GetParam().answer);
}

// The table fixes the limits on both sides: X4 is accepted and X5 is not, register 12 exists and
// 13 does not, 256 is too large for a register. Values are read back as three digits, so S12=40
// followed by S12? gives 040. A part without a valid form answers ERROR, a call that cannot be
// made or resumed answers NO CARRIER, and a line that does not begin with AT, leading blanks
// aside, gets no answer.
INSTANTIATE_TEST_SUITE_P(
    BuiltInModem, ModemCommands,
    ::testing::Values(
        CommandCase{"Attention", "AT", kOk}, CommandCase{"LowerCase", "at", kOk},
        CommandCase{"MixedCase", "aT", kOk},
        CommandCase{"BlanksBetweenParts", "  AT  E 0 V 1  ", kOk},
        CommandCase{"Reset", "AT Z", kOk}, CommandCase{"ResetZero", "ATZ0", kOk},
        CommandCase{"EchoOn", "ATE1", kOk}, CommandCase{"EchoDigitPastOne", "ATE2", kError},
        CommandCase{"QuietOff", "ATQ0", kOk}, CommandCase{"VerboseOn", "ATV1", kOk},
        CommandCase{"ExtendedLevels", "ATX0X1X2X3X4", kOk},
        CommandCase{"ExtendedLevelPastFour", "ATX5", kError},
        CommandCase{"UnknownCommand", "ATK", kError},
        CommandCase{"ReadRegister", "ATS0?", "\r\n000\r\n" + kOk},
        CommandCase{"ReadEscapeCharacter", "AT S2 ?", "\r\n043\r\n" + kOk},
        CommandCase{"ReadGuardTime", "ATS12?", "\r\n050\r\n" + kOk},
        CommandCase{"WriteThenRead", "ATS12=40S12?", "\r\n040\r\n" + kOk},
        CommandCase{"WriteWithBlanks", "AT S7 = 45 S7 ?", "\r\n045\r\n" + kOk},
        CommandCase{"WriteWithoutValueIsZero", "ATS7=S7?", "\r\n000\r\n" + kOk},
        CommandCase{"RegisterPastTwelve", "ATS13?", kError},
        CommandCase{"ValuePast255", "ATS7=256", kError},
        CommandCase{"RegisterWithoutOperation", "ATS7", kError},
        CommandCase{"RegisterWithoutNumber", "ATS=1", kError},
        CommandCase{"FactorySettings", "AT&F", kOk},
        CommandCase{"UnknownAmpersandCommand", "AT&G", kError},
        CommandCase{"HangUpWithoutCall", "ATH", kOk}, CommandCase{"HangUpZero", "ATH0", kOk},
        CommandCase{"HangUpOne", "ATH1", kError},
        CommandCase{"OnlineWithoutCall", "ATO", kNoCarrier},
        CommandCase{"AnswerWithNobodyCalling", "ATA", kNoCarrier},
        CommandCase{"DialNothing", "ATDT", kNoCarrier},
        CommandCase{"NumericAnswers", "ATV0", "0\r"}, CommandCase{"QuietAnswers", "ATQ1", ""},
        CommandCase{"EmptyLine", "", ""}, CommandCase{"BlankLine", "   ", ""},
        CommandCase{"NotACommand", "HELLO", ""}, CommandCase{"AttentionSplitByBlank", "A T", ""}),
    [](const ::testing::TestParamInfo<CommandCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(ModemTest, NumericAnswersAreOneDigitAndACarriageReturn) {
  echo_off();
  // The new setting already applies to the answer of the line that made it, so ATV0 itself gives a
  // digit.
  ASSERT_EQ(send("ATV0\r"), "0\r");
  EXPECT_EQ(send("AT\r"), "0\r");
  EXPECT_EQ(send("ATK\r"), "4\r");
  EXPECT_EQ(send("ATO\r"), "3\r");
  // In numeric form a register's value loses the CR and LF before it but keeps those after it; the
  // result digit follows.
  EXPECT_EQ(send("ATS0?\r"), "000\r\n0\r");

  network.set_host("busy.example", HostAnswer::refuses);
  EXPECT_EQ(send("ATD busy.example\r"), "3\r");
  network.set_host("silent.example", HostAnswer::never_answers);
  EXPECT_EQ(send("ATD silent.example\r"), "");
  EXPECT_EQ(advance(kNoAnswerMs), "8\r");

  ASSERT_EQ(send("ATS0=1\r"), "0\r");
  ASSERT_NE(ring_in(), nullptr);
  // With a ring count of one the ring and the connection fall in the same service call: 2 for
  // RING, then 1 for CONNECT.
  EXPECT_EQ(advance(kFirstRingMs), "2\r1\r");
}

TEST_F(ModemTest, QuietModemSaysNothingButStillWorks) {
  echo_off();
  ASSERT_EQ(send("ATQ1\r"), "");
  EXPECT_EQ(send("AT\r"), "");
  EXPECT_EQ(send("ATK\r"), "");
  // A register read is information, not a result.
  EXPECT_EQ(send("ATS0?\r"), "\r\n000\r\n");

  network.set_host("peer.example", HostAnswer::answers);
  EXPECT_EQ(send("ATDT peer.example\r"), "");
  const auto peer = network.calls().back()->peer;
  // With CONNECT suppressed, the call state is what shows that the dial worked.
  ASSERT_TRUE(modem.in_call());
  peer->send("HI");
  EXPECT_EQ(advance(1), "HI");
  peer->hang_up();
  EXPECT_EQ(advance(1), "");
  // The drop is signalled apart from the words, so it still comes when NO CARRIER is kept quiet.
  EXPECT_TRUE(modem.take_drop());
  EXPECT_EQ(said(), "");
}

TEST_F(ModemTest, EchoesEveryCommandByteAsItArrives) {
  EXPECT_EQ(send("A"), "A");
  EXPECT_EQ(send("T"), "T");
  EXPECT_EQ(send("\r"), "\r" + kOk);
  // The backspace is echoed as it came and takes the K back out of the line.
  EXPECT_EQ(send("ATK\b\r"), "ATK\b\r" + kOk);
  // Backspaces on an empty line are echoed but have nothing to remove, and the command after them
  // is read as usual.
  EXPECT_EQ(send("\b\bAT\r"), "\b\bAT\r" + kOk);
  EXPECT_EQ(send("ATE0\r"), "ATE0\r" + kOk);
  // The echo is decided byte by byte on arrival: this line came in while it was off, so only its
  // answer shows, and the next line is echoed in full.
  EXPECT_EQ(send("ATE1\r"), kOk);
  EXPECT_EQ(send("AT\r"), "AT\r" + kOk);
}

TEST_F(ModemTest, BackspaceEditsTheLine) {
  // Without the edit the line would be ATE2, an error. The backspace takes out the 2 and the 0
  // takes its place.
  EXPECT_EQ(send("ATE2\b0\r"), "ATE2\b0\r" + kOk);
  EXPECT_EQ(send("AT\r"), kOk);  // the echo is off: the line was ATE0
}

TEST_F(ModemTest, SeveralCommandsOnOneLineAnswerInTheLastSettings) {
  // One answer comes for the whole line, after its last part has run, so V0 turns it into the
  // digit although the line began in words.
  EXPECT_EQ(send("ATE0V0\r"), "ATE0V0\r0\r");
  EXPECT_EQ(send("AT\r"), "0\r");
  // V1 stands before the register read, so the value already comes in the form used with words,
  // and S7 holds the 12 set just ahead of it.
  EXPECT_EQ(send("AT V1 S0=0 S7=12 S7?\r"), "\r\n012\r\n" + kOk);
}

TEST_F(ModemTest, ErrorStopsTheLineButEarlierCommandsStand) {
  // K ends the line, so V0 is not carried out and the error comes in words. E0 and S7=9 ran before
  // it and remain, as the next read shows without an echo.
  EXPECT_EQ(send("ATE0 S7=9 K V0\r"), "ATE0 S7=9 K V0\r" + kError);
  EXPECT_EQ(send("ATS7?\r"), "\r\n009\r\n" + kOk);
}

TEST_F(ModemTest, ResetAndFactoryRestoreTheFactorySettings) {
  EXPECT_EQ(send("ATE0V0S7=9\r"), "ATE0V0S7=9\r0\r");
  // The rest of a line is not read after a reset.
  EXPECT_EQ(send("ATZ K\r"), kOk);
  // The echo is back, and its CR comes right before the CR and LF that open the answer. S7 is at
  // 30 again instead of 9.
  EXPECT_EQ(send("ATS7?\r"), "ATS7?\r\r\n030\r\n" + kOk);

  echo_off();
  ASSERT_EQ(send("ATV0S7=9\r"), "0\r");
  EXPECT_EQ(send("AT&F\r"), kOk);
  EXPECT_EQ(send("ATS7?\r"), "ATS7?\r\r\n030\r\n" + kOk);
}

TEST_F(ModemTest, LongestDialLineFitsAndALongerOneIsAnError) {
  echo_off();
  // The labels and dots make 253 characters: 63, 63, 63 and 61 plus three dots. Six for the
  // command part and six for the port bring the line to 265, which the assertion below ties to
  // kCommandLineLimit.
  const std::string host = std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                           std::string(63, 'c') + "." + std::string(61, 'd');
  const std::string longest = "AT DT " + host + ":65535";
  ASSERT_EQ(longest.size(), kCommandLineLimit);
  EXPECT_EQ(send(longest + "\r"), kNoCarrier);  // unknown to the network, but dialled
  ASSERT_EQ(network.calls().size(), 1U);
  EXPECT_EQ(network.calls()[0]->host, host);
  EXPECT_EQ(network.calls()[0]->port, 65535);

  // A second blank makes the line one character too long. Blanks count towards the limit although
  // dialling ignores them.
  EXPECT_EQ(send("AT DT  " + host + ":65535\r"), kError);
  EXPECT_EQ(send("AT" + std::string(100000, ' ') + "\r"), kError);
  EXPECT_EQ(network.calls().size(), 1U);
  // An overlong line is dropped as a whole at its CR, so nothing of it spills into this command.
  EXPECT_EQ(send("AT\r"), kOk);
}

// --- Placing calls. ---

TEST_F(ModemTest, DialledCallCarriesEveryByteUnchangedBothWays) {
  echo_off();
  const auto peer = dial_peer();
  EXPECT_EQ(network.calls().back()->port, kDefaultDialPort);
  EXPECT_EQ(modem.call_direction(), CallDirection::dialled);

  // All 256 values are sent, among them NUL, CR, backspace and a single plus, which mean something
  // to the command line but are plain data in a call.
  std::string every_byte;
  for (int value = 0; value < 256; ++value) {
    every_byte += static_cast<char>(value);
  }
  peer->send(every_byte);
  EXPECT_EQ(advance(1), every_byte);
  EXPECT_EQ(send(every_byte), "");
  EXPECT_EQ(peer->take_received(), every_byte);
}

TEST_F(ModemTest, OnlyTheProgramsBytesAreCommands) {
  echo_off();
  const auto peer = dial_peer();
  // The silence makes the far end's pluses look just like a proper escape, so only their direction
  // can tell them apart.
  now_ms += 2000;
  peer->send("+++");
  EXPECT_EQ(advance(1), "+++");
  peer->send("\rATH\rAT Z\r");
  EXPECT_EQ(advance(1), "\rATH\rAT Z\r");
  EXPECT_TRUE(modem.in_call());
  EXPECT_FALSE(peer->modem_hung_up());
}

TEST_F(ModemTest, DialCommandFormsAndTwelveDigits) {
  echo_off();
  EXPECT_EQ(send("ATDT192168001010\r"), kNoCarrier);
  EXPECT_EQ(send("ATDP 10.0.0.1:99\r"), kNoCarrier);
  EXPECT_EQ(send("ATD[::1]:7000\r"), kNoCarrier);
  EXPECT_EQ(send("at d t peer . example\r"), kNoCarrier);
  ASSERT_EQ(network.calls().size(), 4U);
  // Twelve digits are read as four groups of three, 192 168 001 010, and leading zeros are
  // dropped. With no port given the default applies, 6400 here.
  EXPECT_EQ(network.calls()[0]->host, "192.168.1.10");
  EXPECT_EQ(network.calls()[0]->port, 6400);
  EXPECT_EQ(network.calls()[1]->host, "10.0.0.1");
  EXPECT_EQ(network.calls()[1]->port, 99);
  // The brackets keep the colons of the address apart from the one before the port, and they are
  // gone from the host that is dialled.
  EXPECT_EQ(network.calls()[2]->host, "::1");
  EXPECT_EQ(network.calls()[3]->host, "peer.example");
}

TEST_F(ModemTest, DialStringsThatAreNoAddressNeverReachTheNetwork) {
  echo_off();
  // Each string fails before a call is placed: ten digits are not an address, 300 is too large for
  // a group, and port 0 cannot be dialled. The answer is NO CARRIER, not ERROR, since the command
  // itself is well formed.
  for (const char* dial_string : {"4155551234", "", "#garbage#", "192168001300", "peer:0"}) {
    EXPECT_EQ(send(std::string("ATDT ") + dial_string + "\r"), kNoCarrier) << dial_string;
  }
  EXPECT_TRUE(network.calls().empty());
  EXPECT_EQ(send("AT\r"), kOk);
}

TEST_F(ModemTest, RefusedCallAndUnknownNameGiveNoCarrier) {
  echo_off();
  network.set_host("busy.example", HostAnswer::refuses);
  EXPECT_EQ(send("ATDT busy.example\r"), kNoCarrier);
  // This host was never set up, and the network treats such a name as unknown.
  EXPECT_EQ(send("ATDT nowhere.example\r"), kNoCarrier);
  EXPECT_FALSE(modem.in_call());
  EXPECT_EQ(modem.call_direction(), CallDirection::unknown);
  EXPECT_EQ(send("AT\r"), kOk);
}

TEST_F(ModemTest, UnansweredCallGivesNoAnswerAfterThirtySeconds) {
  echo_off();
  network.set_host("silent.example", HostAnswer::never_answers);
  EXPECT_EQ(send("ATDT silent.example\r"), "");
  // One millisecond short of the limit the attempt must still be open; the next millisecond ends
  // it.
  EXPECT_EQ(advance(kNoAnswerMs - 1), "");
  EXPECT_FALSE(network.calls().back()->abandoned);
  EXPECT_EQ(advance(1), kNoAnswer);
  EXPECT_TRUE(network.calls().back()->abandoned);
  EXPECT_EQ(send("AT\r"), kOk);
}

TEST_F(ModemTest, AnyByteWhileDiallingAbortsTheCall) {
  network.set_host("silent.example", HostAnswer::never_answers);
  ASSERT_EQ(send("ATDT silent.example\r"), "ATDT silent.example\r");
  EXPECT_EQ(advance(500), "");
  // The aborting byte is neither echoed nor the start of a command.
  EXPECT_EQ(send("x"), kNoCarrier);
  EXPECT_TRUE(network.calls().back()->abandoned);
  EXPECT_EQ(send("AT\r"), "AT\r" + kOk);

  // The program's way out: "+++", then a reset.
  ASSERT_EQ(send("ATDT silent.example\r"), "ATDT silent.example\r");
  // The first plus aborts the dial and is swallowed. The other two and the CR are echoed as a line
  // that is no command and gets no answer, then the reset is echoed and answered.
  EXPECT_EQ(send("+++\rAT Z\r"), kNoCarrier + "++\r" + "AT Z\r" + kOk);
  EXPECT_TRUE(network.calls().back()->abandoned);
}

// --- "+++" and online command mode. ---

TEST_F(ModemTest, PlusesAfterASecondOfSilenceReturnToCommandModeAtOnce) {
  echo_off();
  const auto peer = dial_peer();
  ASSERT_EQ(send("DATA"), "");
  // The other side may talk all through the program's silence.
  for (int step = 0; step < 10; ++step) {
    peer->send("x");
    ASSERT_EQ(advance(kEscapeGuardMs / 10), "x");
  }
  // The answer comes with the third plus; no silence is needed after it.
  EXPECT_EQ(send("+++"), kOk);
  EXPECT_EQ(peer->take_received(), "DATA");  // the escape itself never reaches the other side
  EXPECT_TRUE(modem.in_call());

  EXPECT_EQ(send("ATO\r"), kConnect);
  EXPECT_EQ(send("MORE"), "");
  EXPECT_EQ(peer->take_received(), "MORE");

  EXPECT_EQ(escape(), kOk);
  EXPECT_EQ(send("ATH\r"), kOk);
  EXPECT_TRUE(peer->modem_hung_up());
  EXPECT_FALSE(modem.in_call());
  // The program hung up itself: no carrier drop in the stream.
  EXPECT_FALSE(modem.take_drop());
}

struct EscapeCase {
  const char* name;
  // Data the program writes first, at once after "CONNECT".
  const char* data;
  // Time between the last data, or the connection when there is none, and the pluses.
  double silence_ms;
  bool escapes;
};

void PrintTo(const EscapeCase& escape_case, std::ostream* out) {
  *out << escape_case.name;
}

class EscapeAfterConnect : public ModemTest, public ::testing::WithParamInterface<EscapeCase> {};

// The dial command was written a moment ago: only the call's data counts for the silence.
TEST_P(EscapeAfterConnect, SilenceIsCountedFromTheCallsDataOnly) {
  echo_off();
  const auto peer = dial_peer();
  const std::string data = GetParam().data;
  if (!data.empty()) {
    ASSERT_EQ(send(data), "");
  }
  now_ms += GetParam().silence_ms;
  EXPECT_EQ(send("+++"), GetParam().escapes ? kOk : "");
  // Waiting once more shows that pluses taken as data do not turn into an escape later.
  EXPECT_EQ(advance(kEscapeGuardMs), "");
  // An escape is kept from the far end; pluses that did not count as one are delivered after the
  // data.
  EXPECT_EQ(peer->take_received(), data + (GetParam().escapes ? "" : "+++"));
  EXPECT_TRUE(modem.in_call());
}

// The first case escapes with no wait at all, since the call has carried no data from the program
// yet. The last two sit on either side of the limit: one millisecond less than kEscapeGuardMs is
// data, exactly that much is an escape.
INSTANTIATE_TEST_SUITE_P(
    BuiltInModem, EscapeAfterConnect,
    ::testing::Values(EscapeCase{"FirstBytesOfTheCall", "", 0, true},
                      EscapeCase{"RightAfterData", "PLAY\r", 0, false},
                      EscapeCase{"WithinASecondOfData", "PLAY\r", kEscapeGuardMs - 1, false},
                      EscapeCase{"ASecondAfterData", "PLAY\r", kEscapeGuardMs, true}),
    [](const ::testing::TestParamInfo<EscapeCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(ModemTest, CommandsJustBeforeAnAnsweredCallDoNotDelayItsEscape) {
  echo_off();
  ASSERT_EQ(send("ATS0=2\r"), kOk);
  const auto caller = ring_in();
  ASSERT_EQ(advance(kFirstRingMs), kRing);
  // The second ring, which connects, is one millisecond away when AT is written. If commands
  // counted as data, the pluses sent at the moment of connection would come far too early.
  now_ms += kRingIntervalMs - 1;
  ASSERT_EQ(send("AT\r"), kOk);
  ASSERT_EQ(advance(1), kRing + kConnect);
  EXPECT_EQ(send("+++"), kOk);
  EXPECT_EQ(caller->take_received(), "");
}

TEST_F(ModemTest, PlusesWithoutSilenceBeforeThemAreData) {
  echo_off();
  const auto peer = dial_peer();
  now_ms += kEscapeGuardMs;
  ASSERT_EQ(send("x"), "");
  // One millisecond short of the guard time since the x, so the pluses go out as data.
  now_ms += kEscapeGuardMs - 1;
  EXPECT_EQ(send("+++"), "");
  EXPECT_EQ(peer->take_received(), "x+++");

  // Pluses after a silence but not all three, or with something after them, are data too.
  now_ms += kEscapeGuardMs;
  // The pluses began like an escape, but the next byte rules it out, and they must still arrive
  // ahead of it.
  EXPECT_EQ(send("++a"), "");
  EXPECT_EQ(peer->take_received(), "++a");
  now_ms += kEscapeGuardMs;
  // A lone plus might be the start of an escape, so the test allows another guard time before it
  // expects the far end to have it.
  EXPECT_EQ(send("+"), "");
  EXPECT_EQ(advance(kEscapeGuardMs), "");
  EXPECT_EQ(peer->take_received(), "+");
  EXPECT_TRUE(modem.in_call());
}

TEST_F(ModemTest, EscapeAndResetInOneWriteHangUp) {
  const auto peer = dial_peer();
  now_ms += kEscapeGuardMs;
  // Echo is on, so the CR after "+++" and the reset come back before its answer.
  EXPECT_EQ(send("+++\rAT Z\r"), kOk + "\rAT Z\r" + kOk);
  EXPECT_TRUE(peer->modem_hung_up());
  EXPECT_FALSE(modem.in_call());
  EXPECT_FALSE(modem.take_drop());
  EXPECT_EQ(peer->take_received(), "");
}

TEST_F(ModemTest, OtherSidesBytesWaitInCommandModeAndFollowOnline) {
  echo_off();
  const auto peer = dial_peer();
  ASSERT_EQ(escape(), kOk);
  peer->send("LATE");
  // In command mode the far end's bytes are held back so that they do not mix with answers; ATO
  // releases them after CONNECT.
  EXPECT_EQ(advance(1), "");
  EXPECT_EQ(send("AT\r"), kOk);
  EXPECT_EQ(send("ATDT peer.example\r"), kError);  // already in a call
  EXPECT_EQ(send("ATA\r"), kError);
  EXPECT_EQ(send("ATO\r"), kConnect + "LATE");
}

TEST_F(ModemTest, RemoteHangUpInCommandModeStillDeliversWhatCameFirst) {
  echo_off();
  const auto peer = dial_peer();
  ASSERT_EQ(escape(), kOk);
  peer->send("BYE");
  peer->hang_up();
  // The call will not go back online, so the held bytes are released without waiting for ATO,
  // ahead of the drop.
  EXPECT_EQ(advance(1), "BYE");
  EXPECT_TRUE(modem.take_drop());
  EXPECT_EQ(said(), kNoCarrier);
  EXPECT_FALSE(modem.in_call());
}

TEST_F(ModemTest, RemoteHangUpPutsTheDropAfterTheDataAndNoCarrierAfterTheDrop) {
  echo_off();
  const auto peer = dial_peer();
  peer->send("ABC");
  peer->hang_up();
  modem.service(now_ms);
  // Only the three bytes of ABC lie before the drop. It cannot be taken until they are read, and
  // then only once.
  EXPECT_EQ(modem.output_before_drop(), 3U);
  EXPECT_FALSE(modem.take_drop());
  EXPECT_EQ(said(), "ABC");
  EXPECT_TRUE(modem.take_drop());
  EXPECT_FALSE(modem.take_drop());
  EXPECT_EQ(said(), kNoCarrier);
  EXPECT_FALSE(modem.in_call());
  EXPECT_EQ(send("AT\r"), kOk);
}

TEST_F(ModemTest, SendsTheConnectionCannotTakeYetGoLaterInOrder) {
  echo_off();
  const auto peer = dial_peer();
  // The far end accepts two bytes at first, so HE goes out with the write and the other three
  // follow in later service calls. Five steps leave room to spare.
  peer->set_window(2);
  ASSERT_EQ(send("HELLO"), "");
  std::string received = peer->take_received();
  EXPECT_EQ(received, "HE");
  for (int step = 0; step < 5; ++step) {
    advance(1);
    received += peer->take_received();
  }
  EXPECT_EQ(received, "HELLO");
}

// --- Answering. ---

TEST_F(ModemTest, AnswersOnTheFirstRingAndRefusesASecondCaller) {
  echo_off();
  ASSERT_EQ(send("AT S0 = 1\r"), kOk);
  EXPECT_TRUE(network.listening_on(kListenPort));
  const auto caller = ring_in();
  ASSERT_NE(caller, nullptr);
  EXPECT_EQ(advance(kFirstRingMs), kRing + kConnect);
  EXPECT_EQ(modem.call_direction(), CallDirection::answered);
  // The modem stops listening as soon as it is in a call, so a second caller is refused by the
  // network and the modem does not see it.
  EXPECT_FALSE(network.listening_on(kListenPort));
  EXPECT_EQ(network.call_in(kListenPort), nullptr);

  caller->send("HI");
  EXPECT_EQ(advance(1), "HI");
  EXPECT_EQ(send("YO"), "");
  EXPECT_EQ(caller->take_received(), "YO");
}

TEST_F(ModemTest, ThreeRingsASecondApartThenConnectWithTheCallersEarlyBytes) {
  echo_off();
  ASSERT_EQ(send("ATS0=3\r"), kOk);
  const auto caller = ring_in();
  caller->send("EARLY");
  EXPECT_EQ(advance(kFirstRingMs - 1), "");
  EXPECT_EQ(advance(1), kRing);
  EXPECT_EQ(advance(kRingIntervalMs - 1), "");
  EXPECT_EQ(advance(1), kRing);
  // Register 1 holds the number of rings so far.
  EXPECT_EQ(send("ATS1?\r"), "\r\n002\r\n" + kOk);
  caller->send(" BYTES");
  EXPECT_EQ(advance(kRingIntervalMs - 1), "");
  // Bytes sent before and between the rings are kept back until the call is answered, then follow
  // CONNECT in the order they were sent.
  EXPECT_EQ(advance(1), kRing + kConnect + "EARLY BYTES");
}

TEST_F(ModemTest, SecondCallerWhileRingingIsHungUpOn) {
  echo_off();
  ASSERT_EQ(send("ATS0=3\r"), kOk);
  const auto first = ring_in();
  ASSERT_EQ(advance(kFirstRingMs), kRing);
  // While it rings the modem still listens, so this caller gets through and has to be hung up on;
  // the first caller's rings go on.
  const auto second = ring_in();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(advance(1), "");
  EXPECT_TRUE(second->modem_hung_up());
  EXPECT_FALSE(first->modem_hung_up());
  EXPECT_EQ(advance(kRingIntervalMs), kRing);
  EXPECT_EQ(advance(kRingIntervalMs), kRing + kConnect);
}

TEST_F(ModemTest, CallerWhoGivesUpStopsTheRinging) {
  echo_off();
  ASSERT_EQ(send("ATS0=3\r"), kOk);
  const auto caller = ring_in();
  ASSERT_EQ(advance(kFirstRingMs), kRing);
  caller->hang_up();
  EXPECT_EQ(advance(kRingIntervalMs), "");
  EXPECT_EQ(advance(5 * kRingIntervalMs), "");
  EXPECT_FALSE(modem.in_call());
  // The ring count stays in force when a caller gives up before being answered, unlike after a
  // call that was answered.
  EXPECT_NE(network.call_in(kListenPort), nullptr);  // still answering the next caller
}

TEST_F(ModemTest, AnswerCommandTakesARingingCallAtOnce) {
  echo_off();
  ASSERT_EQ(send("ATS0=5\r"), kOk);
  ring_in();
  ASSERT_EQ(advance(kFirstRingMs), kRing);
  // The ring count of five is not reached; the command answers after the first ring.
  EXPECT_EQ(send("ATA\r"), kConnect);
  EXPECT_EQ(modem.call_direction(), CallDirection::answered);
}

TEST_F(ModemTest, ResetHangUpAndZeroRingsStopListening) {
  echo_off();
  for (const char* command : {"ATZ\r", "ATH\r", "ATS0=0\r", "AT&F\r"}) {
    // ATZ and AT&F turn the echo back on, so each round switches it off again and compares only
    // the end of the answer.
    ASSERT_TRUE(send("ATE0S0=2\r").ends_with(kOk));
    ASSERT_TRUE(network.listening_on(kListenPort));
    const auto caller = ring_in();
    ASSERT_EQ(advance(kFirstRingMs), kRing);
    send(command);
    EXPECT_FALSE(network.listening_on(kListenPort)) << command;
    // Stopping to listen also drops a caller who was already ringing.
    EXPECT_TRUE(caller->modem_hung_up()) << command;
    EXPECT_EQ(network.call_in(kListenPort), nullptr) << command;
    EXPECT_EQ(advance(3 * kRingIntervalMs), "") << command;
  }
}

// --- Callers that do not stay, and the end of a call. ---

TEST_F(ModemTest, CallersGoneWithinTheirFirstSecondLeaveNoTrace) {
  echo_off();
  ASSERT_EQ(send("ATS0=1\r"), kOk);
  // A probe that closes at once, slower ones, one that says something first, and a scan of
  // a hundred quick connections.
  for (const double gone_after_ms : {0.0, 1.0, 500.0, kFirstRingMs - 1}) {
    const auto caller = ring_in();
    ASSERT_NE(caller, nullptr) << gone_after_ms;
    caller->send("GET / HTTP/1.0\r\n");
    EXPECT_EQ(advance(gone_after_ms), "") << gone_after_ms;
    caller->hang_up();
    EXPECT_EQ(advance(1), "") << gone_after_ms;
    EXPECT_TRUE(caller->modem_hung_up()) << gone_after_ms;
  }
  for (int scan = 0; scan < 100; ++scan) {
    const auto probe = ring_in();
    // A caller getting through each time shows that the previous probe was let go and that the
    // port is still open.
    ASSERT_NE(probe, nullptr) << scan;
    advance(2);
    probe->hang_up();
    ASSERT_EQ(advance(2), "") << scan;
  }
  EXPECT_EQ(advance(5 * kRingIntervalMs), "");
  EXPECT_FALSE(modem.take_drop());
  // Not one of the probes counted as a ring.
  EXPECT_EQ(send("ATS1?\r"), "\r\n000\r\n" + kOk);

  // The wait goes on: a caller who stays rings after a second and is answered, and none of
  // the probes' bytes reach the program.
  ASSERT_TRUE(network.listening_on(kListenPort));
  const auto caller = ring_in();
  ASSERT_NE(caller, nullptr);
  caller->send("PLAY\r");
  EXPECT_EQ(advance(kFirstRingMs - 1), "");
  EXPECT_EQ(advance(1), kRing + kConnect + "PLAY\r");
}

TEST_F(ModemTest, CallerWhoStaysASecondAndThenHangsUpIsALostLine) {
  echo_off();
  ASSERT_EQ(send("ATS0=1\r"), kOk);
  const auto caller = ring_in();
  // From this moment the call is answered, so a hang-up one step later is a drop, where one
  // millisecond earlier it would have left no trace.
  ASSERT_EQ(advance(kFirstRingMs), kRing + kConnect);
  caller->hang_up();
  EXPECT_EQ(advance(1), "");
  EXPECT_TRUE(modem.take_drop());
  EXPECT_EQ(said(), kNoCarrier);
}

enum class CallStart { answered, dialled };
// The first two ends come from outside and give a drop followed by NO CARRIER; the other two are
// the program's own and give only the answers to its commands.
enum class CallEnd { remote_hang_up, broken_line, escape_and_hang_up, escape_and_reset };

struct CallEndCase {
  const char* name;
  CallStart start;
  CallEnd end;
};

void PrintTo(const CallEndCase& end_case, std::ostream* out) {
  *out << end_case.name;
}

class AfterACall : public ModemTest, public ::testing::WithParamInterface<CallEndCase> {};

// An ended call leaves the modem closed to callers although S0 was set before it. Otherwise a
// caller could be answered before the program has noticed that the last call is over.
TEST_P(AfterACall, TheModemListensNowhereUntilTheRingCountIsSetAgain) {
  // Given a modem asked to answer, in a call it answered or placed
  echo_off();
  ASSERT_EQ(send("ATS0=1\r"), kOk);
  std::shared_ptr<MemoryPeer> peer;
  if (GetParam().start == CallStart::answered) {
    peer = ring_in();
    ASSERT_EQ(advance(kFirstRingMs), kRing + kConnect);
  } else {
    peer = dial_peer();
  }
  ASSERT_TRUE(modem.in_call());

  // When the call ends
  switch (GetParam().end) {
    case CallEnd::remote_hang_up:
      peer->hang_up();
      EXPECT_EQ(advance(1), "");
      EXPECT_TRUE(modem.take_drop());
      EXPECT_EQ(said(), kNoCarrier);
      break;
    case CallEnd::broken_line:
      peer->break_line();
      // The broken line shows when the program writes to it. Nothing is said back before the drop.
      EXPECT_EQ(send(" 95 \r"), "");
      EXPECT_TRUE(modem.take_drop());
      EXPECT_EQ(said(), kNoCarrier);
      break;
    case CallEnd::escape_and_hang_up:
      EXPECT_EQ(escape(), kOk);
      EXPECT_EQ(send("ATH\r"), kOk);
      break;
    case CallEnd::escape_and_reset:
      now_ms += kEscapeGuardMs;
      EXPECT_EQ(send("+++\rAT Z\r"), kOk + kOk);
      // The reset brought the echo back, and the steps shared by the cases below compare answers
      // without one.
      echo_off();
      break;
  }
  ASSERT_FALSE(modem.in_call());

  // Then nobody can call in, however long the program takes to notice
  EXPECT_FALSE(modem.listening());
  EXPECT_FALSE(network.listening_on(kListenPort));
  EXPECT_EQ(network.call_in(kListenPort), nullptr);
  EXPECT_EQ(advance(10 * kRingIntervalMs), "");
  EXPECT_FALSE(network.listening_on(kListenPort));

  // And setting the ring count again answers the next caller
  ASSERT_EQ(send("AT S0 = 1\r"), kOk);
  EXPECT_TRUE(network.listening_on(kListenPort));
  ASSERT_NE(ring_in(), nullptr);
  EXPECT_EQ(advance(kFirstRingMs), kRing + kConnect);
}

INSTANTIATE_TEST_SUITE_P(
    BuiltInModem, AfterACall,
    ::testing::Values(
        CallEndCase{"AnsweredRemoteHangUp", CallStart::answered, CallEnd::remote_hang_up},
        CallEndCase{"AnsweredBrokenLine", CallStart::answered, CallEnd::broken_line},
        CallEndCase{"AnsweredHangUp", CallStart::answered, CallEnd::escape_and_hang_up},
        CallEndCase{"AnsweredReset", CallStart::answered, CallEnd::escape_and_reset},
        CallEndCase{"DialledRemoteHangUp", CallStart::dialled, CallEnd::remote_hang_up},
        CallEndCase{"DialledBrokenLine", CallStart::dialled, CallEnd::broken_line},
        CallEndCase{"DialledHangUp", CallStart::dialled, CallEnd::escape_and_hang_up}),
    [](const ::testing::TestParamInfo<CallEndCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(ModemTest, DialThatMakesNoCallListensAgainWhenAnsweringWasAskedFor) {
  echo_off();
  network.set_host("busy.example", HostAnswer::refuses);
  network.set_host("silent.example", HostAnswer::never_answers);
  ASSERT_EQ(send("ATS0=1\r"), kOk);
  // A dial to be tried with its expected result. The wait and the aborting byte are used only when
  // the dial gives no answer at once, and an empty abort means that the wait alone ends it.
  struct Dial {
    const char* host;
    double wait_ms;
    const char* abort;
    std::string result;
  };
  for (const Dial& dial :
       {Dial{"busy.example", 0, "", kNoCarrier}, Dial{"nowhere.example", 0, "", kNoCarrier},
        Dial{"silent.example", kNoAnswerMs, "", kNoAnswer},
        Dial{"silent.example", 500, "x", kNoCarrier}}) {
    std::string said_back = send(std::string("ATDT ") + dial.host + "\r");
    // Refused and unknown hosts answer within the send. An empty string means the call is still
    // being placed, and the port must be closed for that time.
    if (said_back.empty()) {
      EXPECT_FALSE(network.listening_on(kListenPort)) << dial.host << ": listening while dialling";
      said_back = advance(dial.wait_ms);
      if (*dial.abort != '\0') {
        said_back += send(dial.abort);
      }
    }
    EXPECT_EQ(said_back, dial.result) << dial.host;
    // A dial that never became a call does not use up the request to answer, unlike a call that
    // was connected and ended.
    EXPECT_TRUE(network.listening_on(kListenPort)) << dial.host;
  }
  ASSERT_NE(ring_in(), nullptr);
  EXPECT_EQ(advance(kFirstRingMs), kRing + kConnect);
}

TEST_F(ModemTest, AnsweringAskedForInACallStartsAfterIt) {
  echo_off();
  const auto peer = dial_peer();
  ASSERT_EQ(escape(), kOk);
  EXPECT_EQ(send("ATS0=1\r"), kOk);
  // The command is accepted but only remembered, since the modem does not listen during a call.
  // Having been given within the call, it survives the call's end, where a ring count set before
  // the call would not.
  EXPECT_FALSE(network.listening_on(kListenPort));
  EXPECT_EQ(send("ATO\r"), kConnect);
  peer->hang_up();
  EXPECT_EQ(advance(1), "");
  EXPECT_TRUE(network.listening_on(kListenPort));
}

TEST_F(ModemTest, PortInUseMakesTheRingCountAnErrorWithTheReason) {
  echo_off();
  network.occupy(kListenPort);
  EXPECT_EQ(send("ATS0=1\r"), kError);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_NE(reports[0].find(std::to_string(kListenPort)), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("in use"), std::string::npos) << reports[0];
  // The failed command leaves the register at 0, and setting it to 0 needs no port, so that still
  // succeeds.
  EXPECT_EQ(send("ATS0?\r"), "\r\n000\r\n" + kOk);
  EXPECT_EQ(send("ATS0=0\r"), kOk);
}

TEST_F(ModemTest, NoPortToListenOnMakesTheRingCountAnError) {
  std::vector<std::string> portless_reports;
  // Port 0 stands for no port at all. The ring count fails with a report, without asking the
  // network to listen there.
  BuiltInModem portless(network, 0,
                        [&](const std::string& report) { portless_reports.push_back(report); });
  portless.write("ATE0\rATS0=1\r", now_ms);
  portless.service(now_ms);
  EXPECT_EQ(portless.take_output(portless.output_before_drop()), "ATE0\r" + kOk + kError);
  ASSERT_EQ(portless_reports.size(), 1U);
  EXPECT_FALSE(network.listening_on(0));
}

// --- What the modem tells the player (the window's title). ---

TEST_F(ModemTest, ListeningNamesTheAddressesACallerCanDialUntilACallComes) {
  echo_off();
  network.set_local_addresses({"192.168.1.10", "2001:db8::5"});
  EXPECT_EQ(modem.status(), "");
  ASSERT_EQ(send("AT S0 = 1\r"), kOk);
  // An IPv6 address is put in brackets, because its own colons would run into the one before the
  // port.
  const std::string addresses = "192.168.1.10:6401, [2001:db8::5]:6401";
  EXPECT_EQ(modem.status(), addresses);
  // A probe that goes changes nothing; a caller who rings and is answered ends it.
  ring_in()->hang_up();
  advance(1);
  EXPECT_EQ(modem.status(), addresses);
  const auto caller = ring_in();
  ASSERT_EQ(advance(kFirstRingMs), kRing + kConnect);
  EXPECT_EQ(modem.status(), "");
  caller->hang_up();
  advance(1);
  EXPECT_EQ(modem.status(), "") << "after the call nobody can call in";
}

TEST_F(ModemTest, ListeningStatusWithoutAddressesOrWithManyOfThem) {
  echo_off();
  ASSERT_EQ(send("ATS0=1\r"), kOk);
  EXPECT_EQ(modem.status(), "no network address, port 6401");
  ASSERT_EQ(send("ATS0=0\r"), kOk);
  EXPECT_EQ(modem.status(), "");
  network.set_local_addresses({"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"});
  ASSERT_EQ(send("ATS0=1\r"), kOk);
  // Four addresses are named and the fifth is cut to dots, which keeps the text short enough for a
  // title.
  EXPECT_EQ(modem.status(), "10.0.0.1:6401, 10.0.0.2:6401, 10.0.0.3:6401, 10.0.0.4:6401, ...");
}

TEST_F(ModemTest, StatusSaysWhyNoCallCanComeUntilTheReset) {
  echo_off();
  network.occupy(kListenPort);
  ASSERT_EQ(send("AT S0 = 1\r"), kError);
  EXPECT_EQ(modem.status(), "port 6401 is taken");
  EXPECT_EQ(advance(5000), "");
  // The reason is not a passing message: it stays after five seconds and goes with the reset.
  EXPECT_EQ(modem.status(), "port 6401 is taken");
  ASSERT_EQ(send("AT Z\r"), kOk);
  EXPECT_EQ(modem.status(), "");

  BuiltInModem portless(network, 0, [](const std::string&) {});
  // No service call follows, so the status has to be set by the write itself.
  portless.write("AT S0 = 1\r", now_ms);
  EXPECT_EQ(portless.status(), "no valid port to answer calls on");
}

struct DialStatusCase {
  const char* name;
  std::string dial_string;
  // How long the call takes to fail; the status while it is placed, and after.
  double fails_after_ms;
  std::string calling;
  std::string failed;
};

void PrintTo(const DialStatusCase& dial_case, std::ostream* out) {
  *out << dial_case.name;
}

class DialStatus : public ModemTest, public ::testing::WithParamInterface<DialStatusCase> {};

TEST_P(DialStatus, CallingThenWhyTheCallFailedUntilTheNextDialOrReset) {
  echo_off();
  network.set_host("busy.example", HostAnswer::refuses);
  network.set_host("silent.example", HostAnswer::never_answers);
  network.set_host("peer.example", HostAnswer::answers);
  const DialStatusCase& dial = GetParam();
  // Empty for a host that stays silent, NO CARRIER for one that fails at once. The same dial is
  // repeated below and has to give the same text.
  const std::string first = send("ATDT " + dial.dial_string + "\r");
  if (dial.fails_after_ms > 0) {
    ASSERT_EQ(first, "");
    EXPECT_EQ(modem.status(), dial.calling);
    advance(dial.fails_after_ms);
  }
  EXPECT_EQ(modem.status(), dial.failed);
  // It stays while the player waits and the modem is spoken to,
  EXPECT_EQ(advance(60000), "");
  ASSERT_EQ(send("AT\r"), kOk);
  EXPECT_EQ(modem.status(), dial.failed);
  // until the next dial, or a reset
  ASSERT_EQ(send("ATDT peer.example\r"), kConnect);
  EXPECT_EQ(modem.status(), "") << "in a call";
  ASSERT_EQ(escape(), kOk);
  ASSERT_EQ(send("ATH\r"), kOk);
  ASSERT_EQ(send("ATDT " + dial.dial_string + "\r"), first);
  // For a dial that fails at once this advances by zero and merely services the modem.
  advance(dial.fails_after_ms);
  EXPECT_EQ(modem.status(), dial.failed);
  ASSERT_EQ(send("ATZ\r"), kOk);
  EXPECT_EQ(modem.status(), "");
}

INSTANTIATE_TEST_SUITE_P(
    BuiltInModem, DialStatus,
    ::testing::Values(DialStatusCase{"NoAnswer", "silent.example", kNoAnswerMs,
                                     "calling silent.example...", "no answer"},
                      DialStatusCase{"NoAnswerOnAnotherPort", "silent.example:7000", kNoAnswerMs,
                                     "calling silent.example:7000...", "no answer"},
                      DialStatusCase{"Refused", "busy.example", 0, "", "refused"},
                      DialStatusCase{"NoSuchHost", "nowhere.example", 0, "", "no such host"},
                      DialStatusCase{"NoAddressAtAll", "4155551234", 0, "", "no such host"}),
    [](const ::testing::TestParamInfo<DialStatusCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(ModemTest, CallingNamesTheAddressAsItWouldBeDialledAndAnAbortClearsIt) {
  echo_off();
  network.set_host("::1", HostAnswer::never_answers);
  network.set_host("192.168.1.10", HostAnswer::never_answers);
  // The name is the address as understood, not as typed: twelve digits appear with dots. The port
  // is shown when it is not the default, as 7000 is here.
  for (const auto& [dialled, named] :
       {std::pair<std::string, std::string>{"[::1]:7000", "calling [::1]:7000..."},
        {"192168001010", "calling 192.168.1.10..."}}) {
    ASSERT_EQ(send("ATDT" + dialled + "\r"), "");
    EXPECT_EQ(modem.status(), named);
    // A byte from the program abandons the call: nothing failed.
    ASSERT_EQ(send("x"), kNoCarrier);
    EXPECT_EQ(modem.status(), "");
  }
}

// --- What the modem holds for a program that does not read. ---

// The other side's bytes, lettered in turn, so that a lost or repeated one shows.
std::string lettered_bytes(std::size_t count) {
  std::string bytes;
  for (std::size_t index = 0; index < count; ++index) {
    bytes += static_cast<char>('A' + index % 26);
  }
  return bytes;
}

// What reaches the program without the modem's words (which hold a CR and LF, no letter does).
std::string without_words(std::string output, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    // Each search starts again from the front, so repeated words are all removed. The words must
    // not be empty, or the search would keep matching at the front.
    for (auto at = output.find(word); at != std::string::npos; at = output.find(word)) {
      output.erase(at, word.size());
    }
  }
  return output;
}

TEST_F(ModemTest, EscapesAndReturnsHoldNoMoreThanTheLimitWhileNothingIsTaken) {
  echo_off();
  const auto peer = dial_peer();
  const std::string sent = lettered_bytes(4 * kModemOutputLimit);
  peer->send(sent);
  std::size_t words = 0;
  // Nothing is taken during these rounds, so each return online offers the modem another chance to
  // fetch more of the waiting bytes than it should hold.
  for (int round = 0; round < 3; ++round) {
    now_ms += kEscapeGuardMs;
    modem.write("+++", now_ms);
    modem.service(now_ms);
    modem.write("ATO\r", now_ms);
    modem.service(now_ms);
    // The answers may come on top of the limit: 6 bytes for OK and 11 for CONNECT, 51 over three
    // rounds.
    words += kOk.size() + kConnect.size();
  }
  EXPECT_LE(modem.output_before_drop(), kModemOutputLimit + words);

  // Nothing is lost for it: the rest follows in order as the program reads.
  std::string taken;
  // Four times the limit is waiting, and each step makes room for more of it; ten steps are ample.
  for (int step = 0; step < 10; ++step) {
    taken += advance(1);
  }
  EXPECT_EQ(without_words(taken, {kOk, kConnect}), sent);
}

TEST_F(ModemTest, RingingCallerIsHeldBackWhileTheLastCallsBytesAreNotTaken) {
  echo_off();
  const auto first = dial_peer();
  first->send(lettered_bytes(kModemOutputLimit));
  first->hang_up();
  modem.service(now_ms);
  // The program asks for answering again before it has read the last call's bytes.
  modem.write("ATS0=2\r", now_ms);
  ASSERT_TRUE(network.listening_on(kListenPort));
  const auto caller = network.call_in(kListenPort);
  ASSERT_NE(caller, nullptr);
  // Half the limit would fit an empty buffer, but the last call's bytes already fill it, so these
  // have to stay with the caller.
  const std::string early = lettered_bytes(kModemOutputLimit / 2);
  caller->send(early);
  modem.service(now_ms);
  now_ms += kFirstRingMs;
  modem.service(now_ms);
  now_ms += kRingIntervalMs;
  modem.service(now_ms);
  ASSERT_TRUE(modem.in_call());

  EXPECT_EQ(said(), lettered_bytes(kModemOutputLimit));
  EXPECT_TRUE(modem.take_drop());
  // The new call's words queue up behind the drop of the old one, in the order they arose. The
  // early bytes are not among them, since there was no room when the call connected; they follow
  // in the next service call.
  EXPECT_EQ(said(), kNoCarrier + kOk + kRing + kRing + kConnect);
  EXPECT_EQ(advance(1), early);
}

TEST_F(ModemTest, ShutDownHangsUpAndStopsEverything) {
  echo_off();
  const auto peer = dial_peer();
  ASSERT_EQ(escape(), kOk);
  // Answering is now due to start when the call ends. Shutting down ends the call too, but must
  // not set off that listening.
  ASSERT_EQ(send("ATS0=1\r"), kOk);
  modem.shut_down();
  EXPECT_TRUE(peer->modem_hung_up());
  EXPECT_FALSE(modem.in_call());
  EXPECT_FALSE(modem.listening());
  // A second shutdown finds nothing to end and leaves no output behind.
  modem.shut_down();
  EXPECT_EQ(advance(1), "");
}

}  // namespace
}  // namespace vesk
