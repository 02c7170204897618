/*
 * Works out the next screenshot name from the names already in a folder. Each name is reduced to
 * its number or ignored, and the numbers are gathered in an ordered set from which the next one is
 * chosen.
 */
#include "display/screenshot_names.h"

#include <cstdio>
#include <set>

namespace vesk {
namespace {

// The number of a name of the form VESKnnnn.PNG in any letter case, else nullopt.
std::optional<int> screenshot_number(const std::string& name) {
  if (name.size() != 12) {
    return std::nullopt;
  }
  auto upper = [](char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                                : character;
  };
  const std::string pattern = "VESK####.PNG";
  int number = 0;
  for (std::size_t index = 0; index < pattern.size(); ++index) {
    const char character = upper(name[index]);
    if (pattern[index] == '#') {
      if (character < '0' || character > '9') {
        return std::nullopt;
      }
      // Builds the number digit by digit: "vesk0042.png" ends as 42.
      number = number * 10 + (character - '0');
    } else if (character != pattern[index]) {
      return std::nullopt;
    }
  }
  return number;
}

}  // namespace

std::string screenshot_name(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "VESK%04d.PNG", number);
  return name;
}

std::optional<std::string> next_screenshot_name(const std::vector<std::string>& existing) {
  std::set<int> taken;
  for (const std::string& name : existing) {
    if (const auto number = screenshot_number(name)) {
      taken.insert(*number);
    }
  }
  // The set is sorted, so its last element is the highest. With 1, 2 and 5 present the next is 6,
  // and the gap at 3 is used only once 9999 exists; an empty set gives 1.
  const int highest = taken.empty() ? 0 : *taken.rbegin();
  if (highest < kLastScreenshotNumber) {
    return screenshot_name(highest + 1);
  }
  for (int number = 1; number <= kLastScreenshotNumber; ++number) {
    if (!taken.contains(number)) {
      return screenshot_name(number);
    }
  }
  return std::nullopt;
}

}  // namespace vesk
