#include "display/window_title.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace vesk {
namespace {

TEST(WindowTitle, NoticeShowsForThreeSecondsThenTheNameReturns) {
  // Given a window title with a notice shown at 1 s
  WindowTitle title("VESKSOLO");
  EXPECT_EQ(title.text(0.0), "VESKSOLO");
  title.show_notice("saved VESK0003.PNG", 1000.0);
  // Then the notice follows the name until 4 s, and the plain name comes back after
  EXPECT_EQ(title.text(1000.0), "VESKSOLO - saved VESK0003.PNG");
  EXPECT_EQ(title.text(3999.0), "VESKSOLO - saved VESK0003.PNG");
  EXPECT_EQ(title.notice_ends_ms(2000.0), 4000.0);
  EXPECT_EQ(title.text(4000.0), "VESKSOLO");
  EXPECT_EQ(title.notice_ends_ms(4000.0), std::nullopt);
}

TEST(WindowTitle, LastWordsSayThatAKeyClosesTheWindow) {
  // Given a program ending on last words
  WindowTitle title("VESKLINK");
  title.set_waiting_for_key(true);
  EXPECT_EQ(title.text(0.0), "VESKLINK - press a key to close");
  // When a screenshot is taken meanwhile, the hint stays: the last words' title wins
  title.show_notice("saved VESK0001.PNG", 500.0);
  EXPECT_EQ(title.text(600.0), "VESKLINK - press a key to close");
  EXPECT_EQ(title.text(3600.0), "VESKLINK - press a key to close");
  // And once the wait is over the name stands alone
  title.set_waiting_for_key(false);
  EXPECT_EQ(title.text(3600.0), "VESKLINK");
}

TEST(WindowTitle, ALaterNoticeReplacesAnEarlierOne) {
  WindowTitle title("VESKARON");
  title.show_notice("saved VESK0001.PNG", 0.0);
  title.show_notice("saved VESK0002.PNG", 2000.0);
  EXPECT_EQ(title.text(4000.0), "VESKARON - saved VESK0002.PNG");
  EXPECT_EQ(title.text(5000.0), "VESKARON");
}

TEST(WindowTitle, StatusShowsWhereNothingElseDoesAndLastWordsThenANoticeComeFirst) {
  // Given a status, such as where callers reach the modem
  WindowTitle title("VESKLINK");
  title.set_status("192.168.1.10:6400, [2001:db8::5]:6400");
  struct Moment {
    double at_ms;
    const char* message;
  };
  const auto expect_messages = [&title](std::initializer_list<Moment> moments) {
    for (const Moment& moment : moments) {
      EXPECT_EQ(title.message(moment.at_ms), moment.message) << "at " << moment.at_ms;
      const std::string name_alone = "VESKLINK";
      EXPECT_EQ(title.text(moment.at_ms),
                *moment.message == '\0' ? name_alone : name_alone + " - " + moment.message);
    }
  };
  expect_messages({{0.0, "192.168.1.10:6400, [2001:db8::5]:6400"}});
  // When a screenshot notice comes, it covers the status for its few seconds
  title.show_notice("saved VESK0001.PNG", 1000.0);
  expect_messages({{1000.0, "saved VESK0001.PNG"},
                   {3999.0, "saved VESK0001.PNG"},
                   {4000.0, "192.168.1.10:6400, [2001:db8::5]:6400"}});
  // And last words cover both
  title.show_notice("saved VESK0002.PNG", 5000.0);
  title.set_waiting_for_key(true);
  expect_messages({{5000.0, "press a key to close"}, {9000.0, "press a key to close"}});
  title.set_waiting_for_key(false);
  // An empty status leaves the name alone
  title.set_status("");
  expect_messages({{9000.0, ""}});
}

TEST(WindowTitle, StatusKeepsToPrintableAscii) {
  WindowTitle title("VESKLINK");
  title.set_status("calling h\x82te\tl\x01...");
  EXPECT_EQ(title.text(0.0), "VESKLINK - calling h?te?l?...");
}

}  // namespace
}  // namespace vesk
