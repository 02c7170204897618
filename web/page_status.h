#pragma once
// What the page shows beside the picture of the modem's status, which also goes to the tab's
// title and the line under the canvas: the number to pass on, in large type while the page
// waits for a call, and why a call failed, large until the next key.

#include <string>
#include <string_view>

namespace vesk {

enum class PageStatusKind {
  other,    // nothing beside the picture
  number,   // waiting for a call at `text`, the number's digits
  failure,  // a call failed, or none can come, for the reason `text`
};

struct PageStatus {
  PageStatusKind kind = PageStatusKind::other;
  std::string text;

  bool operator==(const PageStatus&) const = default;
};

PageStatus page_status_of(std::string_view status);

// A number's digits as players read them: groups of four from the left ("4829 1357").
std::string grouped_number(std::string_view digits);

// A number for the page's join link ("#call=4829 1357"): its digits, blanks and "+" left out
// (a link's blank may come as either); empty when it is no number of 4 to 8 digits.
std::string join_link_number(std::string_view text);

}  // namespace vesk
