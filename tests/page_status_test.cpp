/*
 * Checks how status text becomes what the page shows, and how numbers are read and grouped. Plain
 * status lines and the words from call_failure_words both go through page_status_of, so a
 * rewording that it no longer recognises fails here. Numbers lose their blanks when read and get
 * one between groups of four when shown.
 */
#include "web/page_status.h"

#include <gtest/gtest.h>

#include <string>

#include "link/transport/modem_network.h"

namespace vesk {
namespace {

TEST(PageStatus, ShowsTheNumberWhileWaitingAndWhyACallFailed) {
  // An empty PageStatus means nothing to show. The "meeting service unreachable" row expects it,
  // so finding "unreachable" somewhere in the text is not enough for a failure.
  const struct {
    const char* status;
    PageStatus shown;
  } cases[] = {
      {"your number is 482913", {PageStatusKind::number, "482913"}},
      {"your number is 4829 1357", {PageStatusKind::number, "48291357"}},
      {"your number is ", {}},
      {"your number is soon", {}},
      {"no such number", {PageStatusKind::failure, "no such number"}},
      {"busy", {PageStatusKind::failure, "busy"}},
      {"unreachable", {PageStatusKind::failure, "unreachable"}},
      {"calling 48291357...", {}},
      {"getting a number from this page's server...", {}},
      {"meeting service unreachable, trying again every 10 s", {}},
      {"", {}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(page_status_of(test.status), test.shown) << test.status;
  }
}

TEST(PageStatus, EveryReasonACallFailsIsShownBesideThePicture) {
  // Counting up from 0 relies on no_service_address being the last enumerator; a reason added
  // after it goes untested until this bound moves.
  for (int failure = 0; failure <= static_cast<int>(CallFailure::no_service_address); ++failure) {
    const std::string words = call_failure_words(static_cast<CallFailure>(failure));
    EXPECT_EQ(page_status_of(words), (PageStatus{PageStatusKind::failure, words})) << words;
  }
}

TEST(PageStatus, NumbersAreReadInGroupsOfFour) {
  EXPECT_EQ(grouped_number("48291357"), "4829 1357");
  EXPECT_EQ(grouped_number("482913"), "4829 13");
  EXPECT_EQ(grouped_number("4829"), "4829");
  EXPECT_EQ(grouped_number(""), "");
}

TEST(PageStatus, AJoinLinkNamesFourToEightDigitsWithOrWithoutBlanks) {
  // An empty number means the link is refused, as for 3 or 9 digits; a plus counts as a blank, a
  // hyphen does not.
  const struct {
    const char* link;
    const char* number;
  } cases[] = {
      {"48291357", "48291357"}, {"4829 1357", "48291357"}, {"4829+1357", "48291357"},
      {"482913", "482913"},     {"4829", "4829"},          {"482", ""},
      {"482913570", ""},        {"4829-1357", ""},         {"", ""},
      {"game.example.net", ""},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(join_link_number(test.link), test.number) << test.link;
  }
}

}  // namespace
}  // namespace vesk
