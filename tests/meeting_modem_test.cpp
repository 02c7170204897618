// The built-in modem with a meeting service, on the in-memory network with the time in the
// test's hands: S0 registers and its result waits for the number, the number in the status,
// registering again when the service ends the wait, trying again every 10 s while it cannot be
// reached, numbers dialled through the service and addresses directly, refusals, and the
// service going away in a call.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "link/transport/built_in_modem.h"
#include "link/transport/meeting_client.h"
#include "tests/support/memory_network.h"

namespace vesk {
namespace {

// A modem that answers by number leaves this port closed, which the first test checks before and
// after the number came.
constexpr int kListenPort = 6400;
const std::string kService = "meet.example";
const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";
const std::string kConnect = "\r\nCONNECT\r\n";
const std::string kRing = "\r\nRING\r\n";
const std::string kNoCarrier = "\r\nNO CARRIER\r\n";
const std::string kNoAnswer = "\r\nNO ANSWER\r\n";

// One thread runs everything, and time stands still unless a test moves `now_ms`. A usual step
// puts bytes in with send() or at the service's end, moves the clock with advance(), and compares
// all that the modem said. Bytes sent by the service's end show up in the next service() call, so
// even an immediate reply needs an advance(1).
class MeetingModemTest : public ::testing::Test {
 protected:
  MemoryNetwork network;
  MeetingClient client{network, kService, kDefaultMeetingPort};
  std::vector<std::string> reports;
  // Holds the address of `client` and a callback into `reports`, so it is declared after them: it
  // is built after them and destroyed before them.
  BuiltInModem modem{network, kListenPort,
                     [this](const std::string& report) { reports.push_back(report); }, &client};
  double now_ms = 0;

  void SetUp() override {
    network.set_host(kService, HostAnswer::answers);
    network.set_host("peer.example", HostAnswer::answers);
    network.set_host("192.168.1.10", HostAnswer::answers);
    // The command that turns echo off is still echoed itself; from here on send() returns results
    // alone.
    ASSERT_EQ(send("ATE0\r"), "ATE0\r" + kOk);
  }

  std::string send(std::string_view bytes) {
    modem.write(bytes, now_ms);
    modem.service(now_ms);
    return said();
  }
  // Stops at a dropped carrier: the NO CARRIER behind it stays in the modem until a test has
  // called take_drop(), and a second said() returns it.
  std::string said() { return modem.take_output(modem.output_before_drop()); }
  // Services the modem once, at the end of the jump. Several timers due within it are seen
  // together, so tests that check an exact moment stop one millisecond short and then add the last
  // one.
  std::string advance(double milliseconds) {
    now_ms += milliseconds;
    modem.service(now_ms);
    return said();
  }
  // How many connections to the service the modem has made.
  std::size_t service_calls() const {
    // Attempts that were refused or never answered count too, which lets the tests count retries
    // against a dead service.
    return static_cast<std::size_t>(
        std::count_if(network.calls().begin(), network.calls().end(),
                      [](const auto& call) { return call->host == kService; }));
  }
  // The service's end of the latest connection to it.
  std::shared_ptr<MemoryPeer> service_end() {
    for (auto call = network.calls().rbegin(); call != network.calls().rend(); ++call) {
      if ((*call)->host == kService) {
        EXPECT_EQ((*call)->port, kDefaultMeetingPort);
        return (*call)->peer;
      }
    }
    ADD_FAILURE() << "the modem never reached the service";
    return std::make_shared<MemoryPeer>(std::make_shared<MemoryPipe>());
  }
  // "AT S0 = 1" answered once the service gave `number`; the service's end.
  std::shared_ptr<MemoryPeer> register_as(const std::string& number) {
    // Needs echo off and no registration in force: with a number already held, S0 is answered at
    // once and this expectation fails.
    EXPECT_EQ(send("AT S0 = 1\r"), "") << "the result waits for the number";
    auto service = service_end();
    // Takes the request out of the peer, so later checks see just what the modem sent after it.
    EXPECT_EQ(service->take_received(), "ANSWER\n");
    service->send("NUMBER " + number + "\n");
    EXPECT_EQ(advance(1), kOk);
    EXPECT_EQ(modem.status(), "your number is " + number);
    return service;
  }
  bool reported(std::string_view text) const {
    return std::any_of(reports.begin(), reports.end(), [text](const std::string& report) {
      return report.find(text) != std::string::npos;
    });
  }
};

// --- Registering for a number. ---

TEST_F(MeetingModemTest, RingCountRegistersInsteadOfListeningAndAnswersOnceTheNumberCame) {
  EXPECT_EQ(send("AT S0 = 1\r"), "");
  EXPECT_FALSE(network.listening_on(kListenPort));
  EXPECT_TRUE(modem.answering_by_number());
  EXPECT_EQ(modem.status(), "getting a number from meet.example...");
  const auto service = service_end();
  EXPECT_EQ(service->take_received(), "ANSWER\n");
  // Five seconds is inside the time the service has to reply, so neither a result nor an error may
  // come yet.
  EXPECT_EQ(advance(5000), "");

  service->send("NUMBER 482913\n");
  EXPECT_EQ(advance(1), kOk);
  EXPECT_EQ(modem.status(), "your number is 482913");
  EXPECT_TRUE(reported("your number is 482913 (meeting service meet.example)"));
  EXPECT_FALSE(network.listening_on(kListenPort));
  EXPECT_EQ(send("ATS0?\r"), "\r\n001\r\n" + kOk);
  EXPECT_EQ(service_calls(), 1U);
}

TEST_F(MeetingModemTest, JoinedCallerRingsAtOnceAndTheCallCarriesItsBytesBothWays) {
  const auto service = register_as("482913");
  // One piece holds both the service's line and the first bytes of the caller. The modem has to
  // split them at the line feed and hand over "PLAY\r" after CONNECT, or the caller's first bytes
  // are lost.
  service->send("JOINED\nPLAY\r");
  EXPECT_EQ(advance(1), kRing + kConnect + "PLAY\r");
  EXPECT_TRUE(modem.in_call());
  EXPECT_EQ(modem.call_direction(), CallDirection::answered);
  EXPECT_EQ(modem.status(), "");
  EXPECT_FALSE(modem.answering_by_number());
  modem.write(" 34 \r", now_ms);
  // No service() call lies between: write() itself passes the bytes on during a call.
  EXPECT_EQ(service->take_received(), " 34 \r");
  EXPECT_EQ(service_calls(), 1U);
}

TEST_F(MeetingModemTest, MoreRingsAreASecondApartAsForADirectCaller) {
  ASSERT_EQ(send("ATS0=3\r"), "");
  const auto service = service_end();
  // The number and the caller arrive together, so OK and the first RING come in the same step, at
  // 1 ms. The others follow 1000 ms apart, at 1001 and 2001 ms, and CONNECT comes with the third.
  service->send("NUMBER 482913\nJOINED\n");
  EXPECT_EQ(advance(1), kOk + kRing);
  EXPECT_EQ(advance(999), "");
  EXPECT_EQ(advance(1), kRing);
  EXPECT_EQ(advance(1000), kRing + kConnect);
}

TEST_F(MeetingModemTest, WhatTheProgramWritesWhileTheRingCountWaitsIsReadAfterItsResult) {
  ASSERT_EQ(send("ATE1\r"), kOk);
  EXPECT_EQ(send("ATS0=1\r"), "ATS0=1\r");
  EXPECT_EQ(send("ATS7?\r"), "") << "not echoed, not answered yet";
  service_end()->send("NUMBER 482913\n");
  // The held line is echoed when the modem reads it and not when it was written, so its echo
  // stands after the OK of S0.
  EXPECT_EQ(advance(1), kOk + "ATS7?\r\r\n030\r\n" + kOk);
}

TEST_F(MeetingModemTest, EscapeAndResetWhileRegisteringEndTheRegistrationOnceItIsKnown) {
  ASSERT_EQ(send("ATS0=1\r"), "");
  const auto service = service_end();
  // The set-up's Esc: "+++" and "AT Z", each with its line end.
  EXPECT_EQ(send("+++\rAT Z\r"), "");
  // Until the number comes, both lines wait unread; the reset then ends a registration that is
  // already complete.
  service->send("NUMBER 482913\n");
  EXPECT_EQ(advance(1), kOk + kOk) << "\"+++\" is no command line, \"AT Z\" is";
  EXPECT_TRUE(service->modem_hung_up());
  EXPECT_FALSE(modem.answering_by_number());
  EXPECT_EQ(modem.status(), "");
}

// What the service's end does once the modem reached it.
enum class ServiceDoes { replies, closes, nothing };

// The service's end does `what` with `reply`.
void act(MemoryPeer& service, ServiceDoes what, const std::string& reply) {
  // `nothing` matches neither branch and leaves the connection open and silent.
  if (what == ServiceDoes::replies) {
    service.send(reply);
  } else if (what == ServiceDoes::closes) {
    service.hang_up();
  }
}

struct FirstFailureCase {
  const char* name;
  HostAnswer service;
  ServiceDoes does;
  std::string reply;
  double wait_ms;  // how long before the result
  std::string status;
  std::string reason;  // on standard error
};

void PrintTo(const FirstFailureCase& failure_case, std::ostream* out) {
  *out << failure_case.name;
}

class FirstRegistrationFailure : public MeetingModemTest,
                                 public ::testing::WithParamInterface<FirstFailureCase> {};

TEST_P(FirstRegistrationFailure, IsAnErrorWithTheReasonAndNoMoreTries) {
  const FirstFailureCase& wanted = GetParam();
  network.set_host(kService, wanted.service);
  std::string answer = send("ATS0=1\r");
  if (wanted.service == HostAnswer::answers) {
    act(*service_end(), wanted.does, wanted.reply);
  }
  if (wanted.wait_ms > 0) {
    // For a timeout the error must come at exactly `wait_ms`: nothing one millisecond before,
    // ERROR with the last one.
    EXPECT_EQ(answer + advance(wanted.wait_ms - 1), "");
    answer = advance(1);
  } else {
    // An immediate failure may show in send() or in the next service(), so both outputs are
    // joined.
    answer += advance(1);
  }
  EXPECT_EQ(answer, kError);
  EXPECT_EQ(modem.status(), wanted.status);
  EXPECT_TRUE(reported("modem: cannot answer calls through the meeting service meet.example: " +
                       wanted.reason))
      << (reports.empty() ? "" : reports.back()) << " / " << reports.size();
  EXPECT_FALSE(modem.answering_by_number());
  const std::size_t calls = service_calls();
  // A minute spans several retry periods. A failed first registration has already been answered
  // with ERROR, so the modem stays quiet, unlike one that is lost after it was in force.
  EXPECT_EQ(advance(60'000), "");
  EXPECT_EQ(service_calls(), calls) << "no more tries until S0 is set again";
  EXPECT_EQ(modem.status(), wanted.status);
}

// Silent never gets a connection and NoNumberInTime gets one without a reply; both end at the same
// limit with the same words. The expected reasons are matched as parts of a report, so the one for
// NotAService can stop in the middle of the quoted reply.
INSTANTIATE_TEST_SUITE_P(
    MeetingModem, FirstRegistrationFailure,
    ::testing::Values(FirstFailureCase{"Refused", HostAnswer::refuses, ServiceDoes::nothing, "", 0,
                                       "meeting service unreachable", "connection refused"},
                      FirstFailureCase{"Silent", HostAnswer::never_answers, ServiceDoes::nothing,
                                       "", kMeetingReplyMs, "meeting service unreachable",
                                       "no number came within 10 s"},
                      FirstFailureCase{"NoNumberInTime", HostAnswer::answers, ServiceDoes::nothing,
                                       "", kMeetingReplyMs, "meeting service unreachable",
                                       "no number came within 10 s"},
                      FirstFailureCase{"WaitingFull", HostAnswer::answers, ServiceDoes::replies,
                                       "REFUSED waiting-full\n", 0, "meeting service full",
                                       "refused: waiting-full"},
                      FirstFailureCase{"NotAService", HostAnswer::answers, ServiceDoes::replies,
                                       "SSH-2.0-OpenSSH_9.2\r\n", 0, "no meeting service there",
                                       "sent no meeting reply: 'SSH-2.0"},
                      FirstFailureCase{"ClosedAtOnce", HostAnswer::answers, ServiceDoes::closes, "",
                                       0, "meeting service unreachable", "closed the connection"}),
    [](const ::testing::TestParamInfo<FirstFailureCase>& param_info) {
      return param_info.param.name;
    });

TEST_F(MeetingModemTest, UnknownServiceNameIsAnError) {
  // This name was never given to the network, so the lookup fails. A second client and modem are
  // needed because the fixture's pair is tied to kService.
  MeetingClient elsewhere(network, "nowhere.example", kDefaultMeetingPort);
  BuiltInModem lost_modem(
      network, kListenPort, [this](const std::string& report) { reports.push_back(report); },
      &elsewhere);
  lost_modem.write("ATE0\r", now_ms);
  lost_modem.take_output(100);
  lost_modem.write("ATS0=1\r", now_ms);
  lost_modem.service(now_ms);
  EXPECT_EQ(lost_modem.take_output(100), kError);
  EXPECT_EQ(lost_modem.status(), "meeting service unreachable");
  EXPECT_TRUE(reported("name not found"));
}

// --- A registration lost while waiting, and a service out of reach. ---

TEST_F(MeetingModemTest, ServiceThatRestartsGivesANewNumberAtOnceWithoutAWord) {
  auto service = register_as("482913");
  // Makes the registration older than the retry period; a younger one would not be renewed at
  // once.
  EXPECT_EQ(advance(60'000), "");
  service->hang_up();
  EXPECT_EQ(advance(1), "");
  EXPECT_EQ(service_calls(), 2U) << "registered again at once";
  EXPECT_EQ(modem.status(), "getting a number from meet.example...");
  EXPECT_TRUE(reported("ended the registration of number 482913"));
  service = service_end();
  EXPECT_EQ(service->take_received(), "ANSWER\n");
  service->send("NUMBER 771204\n");
  EXPECT_EQ(advance(1), "") << "no result: no command asked";
  EXPECT_EQ(modem.status(), "your number is 771204");
  EXPECT_TRUE(reported("your number is 771204"));

  // The new registration takes callers as the first did.
  service->send("JOINED\n");
  EXPECT_EQ(advance(1), kRing + kConnect);
  EXPECT_EQ(modem.call_direction(), CallDirection::answered);
}

TEST_F(MeetingModemTest, WaitOverGivesANewNumberAtOnce) {
  auto service = register_as("482913");
  EXPECT_EQ(advance(3'600'000), "");
  service->send("REFUSED wait-over\n");
  service->hang_up();
  EXPECT_EQ(advance(1), "");
  ASSERT_EQ(service_calls(), 2U);
  EXPECT_TRUE(service->modem_hung_up());
  // The leading zeros have to reach the status, which a number turned into an integer and back
  // would lose.
  service_end()->send("NUMBER 000017\n");
  EXPECT_EQ(advance(1), "");
  EXPECT_EQ(modem.status(), "your number is 000017");
}

TEST_F(MeetingModemTest,
       RegistrationsThatTheServiceEndsAtOnceAreRenewedNoFasterThanEveryTenSeconds) {
  auto service = register_as("482913");
  EXPECT_EQ(advance(2000), "");
  service->hang_up();
  EXPECT_EQ(advance(1), "");
  EXPECT_EQ(service_calls(), 1U);
  EXPECT_EQ(modem.status(), "getting a number from meet.example...");
  // The registration began at 0. The clock stood at 1 after register_as, then at 2001 and 2002, so
  // this stops at kMeetingRetryMs - 1 and the next millisecond is the first at which a renewal is
  // allowed. The period runs from the start of the last registration and not from its loss.
  EXPECT_EQ(advance(kMeetingRetryMs - 2003), "");
  EXPECT_EQ(service_calls(), 1U);
  EXPECT_EQ(advance(1), "");
  EXPECT_EQ(service_calls(), 2U) << "ten seconds after the last registration began";
}

TEST_F(MeetingModemTest, ServiceOutOfReachIsTriedEveryTenSecondsAndTheStatusSaysSo) {
  auto service = register_as("482913");
  EXPECT_EQ(advance(60'000), "");
  network.set_host(kService, HostAnswer::refuses);
  service->hang_up();
  EXPECT_EQ(advance(1), "");
  ASSERT_EQ(service_calls(), 2U);
  const std::string trying = "meeting service unreachable, trying again every 10 s";
  EXPECT_EQ(modem.status(), trying);
  // The second try was refused at 60002 ms. Tries 3, 4 and 5 must each come a full period after
  // the one before, not a millisecond sooner.
  for (std::size_t tries = 3; tries <= 5; ++tries) {
    EXPECT_EQ(advance(kMeetingRetryMs - 1), "");
    EXPECT_EQ(service_calls(), tries - 1);
    EXPECT_EQ(advance(1), "");
    EXPECT_EQ(service_calls(), tries);
    EXPECT_EQ(modem.status(), trying);
  }
  // The status repeats the message all along, but the report is written when the trouble begins;
  // three further refusals add none.
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const std::string& report) {
                            return report.find("trying again every 10 s") != std::string::npos;
                          }),
            1)
      << "said once, not at every try";

  // Back: the next try gets a number, and a caller gets through.
  network.set_host(kService, HostAnswer::answers);
  EXPECT_EQ(advance(kMeetingRetryMs), "");
  ASSERT_EQ(service_calls(), 6U);
  service = service_end();
  service->send("NUMBER 300300\n");
  EXPECT_EQ(advance(1), "");
  EXPECT_EQ(modem.status(), "your number is 300300");
  service->send("JOINED\n");
  EXPECT_EQ(advance(1), kRing + kConnect);
}

TEST_F(MeetingModemTest, ServiceThatNeverAnswersARenewalIsTriedAgainEveryTenSeconds) {
  auto service = register_as("482913");
  EXPECT_EQ(advance(60'000), "");
  network.set_host(kService, HostAnswer::never_answers);
  service->hang_up();
  EXPECT_EQ(advance(1), "");
  ASSERT_EQ(service_calls(), 2U);
  // The reply limit of the second try and the start of the third fall on the same moment, so one
  // service() call has to give up the old connection and open the new one.
  EXPECT_EQ(advance(kMeetingReplyMs), "");
  EXPECT_EQ(modem.status(), "meeting service unreachable, trying again every 10 s");
  EXPECT_EQ(service_calls(), 3U) << "each try begins ten seconds after the one before";
  // Index 1 is the second try, after the registration at index 0; the modem must have let go of it
  // instead of leaving it pending.
  EXPECT_TRUE(network.calls()[1]->abandoned);
}

TEST_F(MeetingModemTest, ResetHangUpAndZeroRingsEndTheRegistration) {
  for (const char* command : {"AT Z\r", "ATH\r", "ATS0=0\r", "AT&F\r"}) {
    const auto service = register_as("482913");
    EXPECT_TRUE(send(command).ends_with(kOk)) << command;
    EXPECT_TRUE(service->modem_hung_up()) << command;
    EXPECT_FALSE(modem.answering_by_number()) << command;
    EXPECT_EQ(modem.status(), "") << command;
    const std::size_t calls = service_calls();
    EXPECT_EQ(advance(60'000), "");
    EXPECT_EQ(service_calls(), calls) << command;
    // A reset may turn echo on again, and register_as in the next round expects none; the output
    // is dropped because it may hold an echo.
    send("ATE0\r");
  }
}

TEST_F(MeetingModemTest, RingCountSetAgainWhileRegisteredKeepsTheNumber) {
  const auto service = register_as("482913");
  EXPECT_EQ(send("ATS0=1\r"), kOk);
  EXPECT_EQ(service_calls(), 1U);
  EXPECT_FALSE(service->modem_hung_up());
  EXPECT_EQ(modem.status(), "your number is 482913");
}

// --- After a call. ---

enum class CallEnd { service_gone, escape_and_hang_up };

class AfterAnAnsweredCall : public MeetingModemTest,
                            public ::testing::WithParamInterface<CallEnd> {};

TEST_P(AfterAnAnsweredCall, TheModemRegistersNoMoreUntilTheRingCountIsSetAgain) {
  const auto service = register_as("482913");
  service->send("JOINED\n");
  ASSERT_EQ(advance(1), kRing + kConnect);
  if (GetParam() == CallEnd::service_gone) {
    // The bytes and the hang-up are seen in the same step; the modem still has to deliver "M\r"
    // before it drops the carrier.
    service->send("M\r");
    service->hang_up();
    // What came before the service went is delivered, then the carrier drops.
    EXPECT_EQ(advance(1), "M\r");
    EXPECT_TRUE(modem.take_drop());
    EXPECT_EQ(said(), kNoCarrier);
  } else {
    // The escape counts just after a stretch of silence. Moving the clock directly is enough,
    // since send() services the modem at the new time.
    now_ms += kEscapeGuardMs;
    // No line end follows: the three characters alone bring the modem to command mode, with the
    // call still up until ATH.
    EXPECT_EQ(send("+++"), kOk);
    EXPECT_EQ(send("ATH\r"), kOk);
    EXPECT_TRUE(service->modem_hung_up());
  }
  EXPECT_FALSE(modem.in_call());
  EXPECT_EQ(advance(60'000), "");
  EXPECT_EQ(service_calls(), 1U) << "nobody can call in before the program set S0 again";
  EXPECT_EQ(modem.status(), "");

  register_as("555123");
  EXPECT_EQ(service_calls(), 2U);
}

INSTANTIATE_TEST_SUITE_P(MeetingModem, AfterAnAnsweredCall,
                         ::testing::Values(CallEnd::service_gone, CallEnd::escape_and_hang_up),
                         [](const ::testing::TestParamInfo<CallEnd>& param_info) {
                           return param_info.param == CallEnd::service_gone ? "ServiceGone"
                                                                            : "HungUp";
                         });

TEST_F(MeetingModemTest, RingCountSetInACallRegistersOnceTheCallIsOver) {
  ASSERT_TRUE(send("ATDT peer.example\r").ends_with(kConnect));
  const auto peer = network.calls().back()->peer;
  now_ms += kEscapeGuardMs;
  ASSERT_EQ(send("+++"), kOk);
  EXPECT_EQ(send("ATS0=1\r"), kOk) << "in a call the number can only come after it";
  EXPECT_EQ(service_calls(), 0U);
  peer->hang_up();
  EXPECT_EQ(advance(1), "");
  EXPECT_TRUE(modem.take_drop());
  EXPECT_EQ(said(), kNoCarrier);
  // The registration started by itself when the call was over, with no new command. The OK for S0
  // was given during the call, so the number later changes the status without a result.
  ASSERT_EQ(service_calls(), 1U);
  service_end()->send("NUMBER 482913\n");
  EXPECT_EQ(advance(1), "");
  EXPECT_EQ(modem.status(), "your number is 482913");
}

TEST_F(MeetingModemTest, CallerWhoGivesUpWhileRingingLeavesTheModemRegisteredAgain) {
  ASSERT_EQ(send("ATS0=3\r"), "");
  auto service = service_end();
  service->send("NUMBER 482913\nJOINED\n");
  ASSERT_EQ(advance(1), kOk + kRing);
  service->hang_up();
  EXPECT_EQ(advance(1), "");
  // Covers the moments at which the second and third ring would have come.
  EXPECT_EQ(advance(2000), "") << "no more rings";
  // The clock stands at 2002 ms, barely two seconds after the first registration began: one that
  // brought a caller is not held to the ten-second spacing.
  ASSERT_EQ(service_calls(), 2U) << "the registration went with the caller";
  service = service_end();
  EXPECT_EQ(service->take_received(), "ANSWER\n");
  service->send("NUMBER 482914\n");
  EXPECT_EQ(advance(1), "");
  EXPECT_EQ(modem.status(), "your number is 482914");
}

// --- Dialling. ---

struct DialCase {
  const char* name;
  std::string dial_string;
  std::string host;  // where the modem calls; empty: nowhere
  int port = 0;
  // Empty for a direct call; the test picks its branch by this and by `host`.
  std::string request;  // what the service is asked, when the call goes there
};

void PrintTo(const DialCase& dial_case, std::ostream* out) {
  *out << '"' << dial_case.dial_string << '"';
}

class MeetingDials : public MeetingModemTest, public ::testing::WithParamInterface<DialCase> {};

// Three outcomes are told apart: no address at all, a direct call that connects at once, and a
// call through the service that connects after JOINED.
TEST_P(MeetingDials, NumbersGoThroughTheServiceAndAddressesDirectly) {
  const DialCase& wanted = GetParam();
  const std::string answer = send("ATDT " + wanted.dial_string + "\r");
  if (wanted.host.empty()) {
    EXPECT_EQ(answer, kNoCarrier);
    EXPECT_EQ(modem.status(), "no such host");
    EXPECT_TRUE(network.calls().empty());
    return;
  }
  ASSERT_EQ(network.calls().size(), 1U);
  EXPECT_EQ(network.calls().back()->host, wanted.host);
  EXPECT_EQ(network.calls().back()->port, wanted.port);
  if (wanted.request.empty()) {
    EXPECT_EQ(answer, kConnect) << "a direct call";
    return;
  }
  EXPECT_EQ(answer, "");
  const auto service = service_end();
  EXPECT_EQ(service->take_received(), wanted.request);
  // Cuts the number out of the request: "CALL 482913\n" has 12 characters, so 12 - 6 = 6 are taken
  // from position 5, giving "482913".
  EXPECT_EQ(modem.status(),
            "calling " + wanted.request.substr(5, wanted.request.size() - 6) + "...");
  service->send("JOINED\n");
  EXPECT_EQ(advance(1), kConnect);
  EXPECT_EQ(modem.call_direction(), CallDirection::dialled);
  EXPECT_EQ(modem.status(), "");
}

// Four to eight digits, blanks left out, make a number for the service; three and nine lie just
// outside. Twelve digits are an address in groups of three, so 192168001010 becomes 192.168.1.10.
// Six digits with a port are neither a number nor a host.
INSTANTIATE_TEST_SUITE_P(
    MeetingModem, MeetingDials,
    ::testing::Values(
        DialCase{"SixDigits", "482913", kService, kDefaultMeetingPort, "CALL 482913\n"},
        DialCase{"FourDigits", "0042", kService, kDefaultMeetingPort, "CALL 0042\n"},
        DialCase{"EightDigits", "12345678", kService, kDefaultMeetingPort, "CALL 12345678\n"},
        DialCase{"DigitsWithBlanks", "482 913", kService, kDefaultMeetingPort, "CALL 482913\n"},
        DialCase{"ThreeDigits", "123", "", 0, ""}, DialCase{"NineDigits", "123456789", "", 0, ""},
        DialCase{"TwelveDigits", "192168001010", "192.168.1.10", 6400, ""},
        DialCase{"HostAndPort", "peer.example:7000", "peer.example", 7000, ""},
        DialCase{"DigitsAndPort", "482913:6400", "", 0, ""}),
    [](const ::testing::TestParamInfo<DialCase>& param_info) { return param_info.param.name; });

TEST_F(MeetingModemTest, WithoutAServiceNumbersAreNoAddress) {
  // No client is passed, and the same six digits that reach the service elsewhere are then refused
  // as an address.
  BuiltInModem plain(network, kListenPort, [](const std::string&) {});
  plain.write("ATE0\r", now_ms);
  plain.take_output(100);
  plain.write("ATDT 482913\r", now_ms);
  plain.service(now_ms);
  EXPECT_EQ(plain.take_output(100), kNoCarrier);
  EXPECT_EQ(plain.status(), "no such host");
  EXPECT_TRUE(network.calls().empty());
}

struct DialFailureCase {
  const char* name;
  HostAnswer service;
  ServiceDoes does;
  std::string reply;
  std::string answer;
  std::string status;
};

void PrintTo(const DialFailureCase& failure_case, std::ostream* out) {
  *out << failure_case.name;
}

class MeetingDialFailures : public MeetingModemTest,
                            public ::testing::WithParamInterface<DialFailureCase> {};

TEST_P(MeetingDialFailures, GiveTheirResultAndSayWhyUntilTheNextDial) {
  const DialFailureCase& wanted = GetParam();
  network.set_host(kService, wanted.service);
  std::string answer = send("ATDT 482913\r");
  if (wanted.service == HostAnswer::answers) {
    act(*service_end(), wanted.does, wanted.reply);
  }
  if (wanted.answer == kNoAnswer) {
    // With the one millisecond below this reaches kNoAnswerMs exactly, so the result may not come
    // early.
    answer += advance(kNoAnswerMs - 1);
    EXPECT_EQ(answer, "");
  }
  answer += advance(1);
  EXPECT_EQ(answer, wanted.answer);
  EXPECT_EQ(modem.status(), wanted.status);
  EXPECT_FALSE(modem.in_call());
  // The reason has to stay readable long after the result; the reset further down clears it.
  EXPECT_EQ(advance(60'000), "");
  EXPECT_EQ(modem.status(), wanted.status);
  EXPECT_EQ(send("AT Z\r"), kOk);
  EXPECT_EQ(modem.status(), "");
}

// NO CARRIER stands for a refusal, a wrong reply or a lost connection, NO ANSWER for silence, and
// the status tells the causes apart. The last two cases differ in where the silence sits: on a
// connection that brings no reply, or with no connection at all. OtherRefusal stands for a refusal
// word without a text of its own.
INSTANTIATE_TEST_SUITE_P(
    MeetingModem, MeetingDialFailures,
    ::testing::Values(
        DialFailureCase{"UnknownNumber", HostAnswer::answers, ServiceDoes::replies,
                        "REFUSED unknown-number\n", kNoCarrier, "no such number"},
        DialFailureCase{"Busy", HostAnswer::answers, ServiceDoes::replies, "REFUSED busy\n",
                        kNoCarrier, "busy"},
        DialFailureCase{"Scanning", HostAnswer::answers, ServiceDoes::replies, "REFUSED scanning\n",
                        kNoCarrier, "too many wrong numbers, try again later"},
        DialFailureCase{"Full", HostAnswer::answers, ServiceDoes::replies, "REFUSED address-full\n",
                        kNoCarrier, "meeting service full"},
        DialFailureCase{"OtherRefusal", HostAnswer::answers, ServiceDoes::replies,
                        "REFUSED timeout\n", kNoCarrier, "refused by the meeting service"},
        DialFailureCase{"ClosedAtOnce", HostAnswer::answers, ServiceDoes::closes, "", kNoCarrier,
                        "meeting service unreachable"},
        DialFailureCase{"NotAService", HostAnswer::answers, ServiceDoes::replies,
                        "220 mail.example ESMTP\r\n", kNoCarrier, "no meeting service there"},
        DialFailureCase{"ServiceRefusesConnection", HostAnswer::refuses, ServiceDoes::nothing, "",
                        kNoCarrier, "meeting service unreachable"},
        DialFailureCase{"NeverAnswered", HostAnswer::answers, ServiceDoes::nothing, "", kNoAnswer,
                        "no answer"},
        DialFailureCase{"ServiceSilent", HostAnswer::never_answers, ServiceDoes::nothing, "",
                        kNoAnswer, "no answer"}),
    [](const ::testing::TestParamInfo<DialFailureCase>& param_info) {
      return param_info.param.name;
    });

TEST_F(MeetingModemTest, ServiceGoingAwayInADialledCallIsADroppedCarrier) {
  ASSERT_EQ(send("ATDT 482913\r"), "");
  const auto service = service_end();
  service->send("JOINED\n");
  ASSERT_EQ(advance(1), kConnect);
  modem.write("PLAY\r", now_ms);
  EXPECT_EQ(service->take_received(), "CALL 482913\nPLAY\r");
  service->send(" 34 \r");
  // Unlike hang_up(), this loses the bytes sent just before it and gives the modem no sign, so the
  // next step shows neither " 34 \r" nor a drop.
  service->break_line();
  EXPECT_EQ(advance(1), "");
  modem.write("M\r", now_ms);  // a send into the broken line notices it
  EXPECT_EQ(advance(1), "");
  EXPECT_TRUE(modem.take_drop());
  EXPECT_EQ(said(), kNoCarrier);
  EXPECT_FALSE(modem.in_call());
}

TEST_F(MeetingModemTest, ADialWhileRegisteredLetsGoOfTheNumberAndAFailedOneRegistersAgain) {
  const auto first = register_as("482913");
  EXPECT_EQ(send("ATDT 111111\r"), "");
  EXPECT_TRUE(first->modem_hung_up()) << "no caller can come in while the modem dials";
  EXPECT_EQ(advance(1), "");
  EXPECT_EQ(modem.status(), "calling 111111...");
  service_end()->send("REFUSED unknown-number\n");
  EXPECT_EQ(advance(1), kNoCarrier);
  // The failed dial and the new registration fall in one step, at 3 ms. That is far less than
  // kMeetingRetryMs after the first registration began, so a number the modem gave up itself is
  // not held to the retry period.
  ASSERT_EQ(service_calls(), 3U) << "the number, the call, the number again";
  const auto again = service_end();
  EXPECT_EQ(again->take_received(), "ANSWER\n");
  again->send("NUMBER 920011\n");
  EXPECT_EQ(advance(1), "");
  EXPECT_EQ(modem.status(), "your number is 920011");
}

// --- No valid address: as if the service could not be reached. ---

TEST_F(MeetingModemTest, NoValidServiceAddressIsAnErrorForTheRingCountAndNoCarrierForADial) {
  MeetingClient unusable(network, "", kDefaultMeetingPort);
  BuiltInModem lost_modem(
      network, kListenPort, [this](const std::string& report) { reports.push_back(report); },
      &unusable);
  lost_modem.write("ATE0\r", now_ms);
  lost_modem.take_output(100);
  lost_modem.write("ATS0=1\r", now_ms);
  lost_modem.service(now_ms);
  EXPECT_EQ(lost_modem.take_output(100), kError);
  EXPECT_EQ(lost_modem.status(), "no valid meeting service address");
  EXPECT_TRUE(reported("no valid meeting service address"));
  // The same failure has a result for each kind of command: ERROR for S0 above, NO CARRIER for a
  // dialled number.
  lost_modem.write("ATDT 482913\r", now_ms);
  lost_modem.service(now_ms);
  EXPECT_EQ(lost_modem.take_output(100), kNoCarrier);
  EXPECT_EQ(lost_modem.status(), "no valid meeting service address");
  lost_modem.write("ATDT peer.example\r", now_ms);
  lost_modem.service(now_ms);
  EXPECT_EQ(lost_modem.take_output(100), kConnect) << "direct calls still go";
  // Just the direct call is recorded: neither the registration nor the dialled number got as far
  // as a connection attempt.
  EXPECT_EQ(network.calls().size(), 1U);
}

}  // namespace
}  // namespace vesk
