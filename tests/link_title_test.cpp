// The window's title through the set-up with the built-in modem, on the headless platform: what
// the modem is doing reaches the title at the moment it happens, and the screen stays as drawn.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/headless/headless_platform.h"
#include "link/link_setup.h"
#include "link/transport/built_in_modem.h"
#include "link/transport/built_in_modem_port.h"
#include "tests/support/last_words.h"
#include "tests/support/memory_network.h"

namespace vesk {
namespace {

constexpr char kEsc[] = "\x1b";
constexpr int kListenPort = 6400;

// The set-up on the built-in modem over an in-memory network that knows a few hosts.
struct TitleFixture {
  TitleFixture() {
    network.set_local_addresses({"192.168.1.10", "2001:db8::5"});
    network.set_host("busy.example", HostAnswer::refuses);
    network.set_host("silent.example", HostAnswer::never_answers);
    platform.attach_link_port(1,
                              make_built_in_modem_port(platform.clock_for_ports(), kListenPort,
                                                       std::make_unique<MemoryNetwork>(network)));
    platform.set_time_limit(10 * 60 * 1000.0);
    // Port 1, and the modem's check
    platform.type("1").pause(1000);
  }

  std::optional<int> run() {
    try {
      return run_link_setup(machine, state);
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "the script ended inside the set-up";
      return -1;
    }
  }

  // Marks this moment of the script, for comparing with the times of the statuses.
  HeadlessPlatform& mark(double& at_ms) {
    return platform.then([this, &at_ms] { at_ms = platform.now_ms(); });
  }
  // What the title says after the name at this moment of the script.
  HeadlessPlatform& look(std::string& message) {
    return platform.then([this, &message] { message = platform.title_message(); });
  }

  MemoryNetwork network;
  HeadlessPlatform platform;
  Machine machine{platform};
  LinkState state;
};

void expect_statuses(const std::vector<RecordedStatus>& shown,
                     const std::vector<std::string>& expected) {
  std::vector<std::string> messages;
  messages.reserve(shown.size());
  for (const RecordedStatus& status : shown) {
    messages.push_back(status.message);
  }
  EXPECT_EQ(messages, expected);
}

TEST(LinkTitle, WaitingForACallNamesTheAddressesUntilTheCallComes) {
  // Given a player who receives the call
  TitleFixture fixture;
  double asked_at_ms = 0;
  double called_at_ms = 0;
  std::string while_waiting;
  std::optional<Screen> waiting_screen;
  fixture.mark(asked_at_ms).type("2").pause(2000);
  fixture.look(while_waiting).then([&] {
    waiting_screen = fixture.machine.screen;
    called_at_ms = fixture.platform.now_ms();
    fixture.network.call_in(kListenPort);
  });
  fixture.platform.pause(10'000);

  // When a caller comes
  EXPECT_EQ(fixture.run(), std::nullopt);

  // Then the title named where to call from the answer command on, and nothing once answered
  const auto& shown = fixture.platform.statuses();
  expect_statuses(shown, {"192.168.1.10:6400, [2001:db8::5]:6400", ""});
  ASSERT_EQ(shown.size(), 2U);
  EXPECT_GE(shown[0].at_ms, asked_at_ms);
  EXPECT_LT(shown[0].at_ms, asked_at_ms + 50);
  EXPECT_GE(shown[1].at_ms, called_at_ms + kFirstRingMs);
  EXPECT_LT(shown[1].at_ms, called_at_ms + kFirstRingMs + 50);
  EXPECT_EQ(while_waiting, "192.168.1.10:6400, [2001:db8::5]:6400");
  // while the screen showed the wait as ever, and nothing more
  ASSERT_TRUE(waiting_screen);
  EXPECT_EQ(waiting_screen->cell(16, 30).character, 'W');
  for (int row = 17; row <= 25; ++row) {
    if (row == 19) {
      continue;  // "PRESS [ESC] TO EXIT"
    }
    for (int column = 1; column <= kTextColumns; ++column) {
      ASSERT_EQ(waiting_screen->cell(row, column).character, ' ') << row << "," << column;
    }
  }
}

TEST(LinkTitle, APortTakenSaysWhyNoCallCanComeUntilEsc) {
  TitleFixture fixture;
  fixture.network.occupy(kListenPort);
  std::string while_waiting;
  std::string back_at_menu;
  double esc_at_ms = 0;
  fixture.platform.type("2").pause(3000);
  fixture.look(while_waiting).press(kEsc);
  fixture.mark(esc_at_ms).pause(20);
  fixture.look(back_at_menu).press(kEsc);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(fixture.run(), 0);
  ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(while_waiting, "port 6400 is taken");
  EXPECT_EQ(back_at_menu, "");
  const auto& shown = fixture.platform.statuses();
  expect_statuses(shown, {"port 6400 is taken", ""});
  ASSERT_EQ(shown.size(), 2U);
  EXPECT_GE(shown[1].at_ms, esc_at_ms);
  EXPECT_LT(shown[1].at_ms, esc_at_ms + 20);
}

TEST(LinkTitle, DiallingSaysCallingThenWhyTheCallFailedUntilEscOrTheNextDial) {
  // Given calls that fail: refused, an unknown name, and one nobody answers
  TitleFixture fixture;
  std::string after_refusal;
  std::string after_unknown_name;
  std::string while_ringing_out;
  std::string after_no_answer;
  std::string after_esc;
  double silent_dialled_at_ms = 0;
  fixture.platform.type("1").type("busy.example\r").pause(5000);
  fixture.look(after_refusal).press(kEsc).pause(20);
  // Each new call starts from the menu, after Esc.
  fixture.platform.type("1").type("nowhere.example\r").pause(5000);
  fixture.look(after_unknown_name).press(kEsc).pause(20);
  fixture.platform.type("1").type("silent.example\r");
  fixture.mark(silent_dialled_at_ms).pause(10'000);
  fixture.look(while_ringing_out).pause(kNoAnswerMs);
  fixture.look(after_no_answer).press(kEsc).pause(20);
  fixture.look(after_esc).press(kEsc);

  EXPECT_EQ(fixture.run(), 0);

  // Then each failure stays in the title as long as the player waits, and Esc takes it away
  EXPECT_EQ(after_refusal, "refused");
  EXPECT_EQ(after_unknown_name, "no such host");
  EXPECT_EQ(while_ringing_out, "calling silent.example...");
  EXPECT_EQ(after_no_answer, "no answer");
  EXPECT_EQ(after_esc, "");
  const auto& shown = fixture.platform.statuses();
  expect_statuses(shown, {"calling busy.example...", "refused", "", "calling nowhere.example...",
                          "no such host", "", "calling silent.example...", "no answer", ""});
  ASSERT_EQ(shown.size(), 9U);
  EXPECT_GE(shown[7].at_ms, silent_dialled_at_ms + kNoAnswerMs - 50);
  EXPECT_LT(shown[7].at_ms, silent_dialled_at_ms + kNoAnswerMs + 50);
}

TEST(LinkTitle, LastWordsTakeTheTitleFromTheStatus) {
  HeadlessPlatform platform;
  platform.show_status("port 6400 is taken");
  EXPECT_EQ(platform.title_message(), "port 6400 is taken");
  Screen screen;
  screen.print_text(testing::kConnectionLost, true);
  platform.show_last_words(screen);
  EXPECT_EQ(platform.title_message(), "press a key to close");
}

}  // namespace
}  // namespace vesk
