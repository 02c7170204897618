#include "display/window_title.h"

#include <gtest/gtest.h>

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
  // When a screenshot is taken meanwhile, its notice shows first, then the hint again
  title.show_notice("saved VESK0001.PNG", 500.0);
  EXPECT_EQ(title.text(600.0), "VESKLINK - saved VESK0001.PNG");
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

}  // namespace
}  // namespace vesk
