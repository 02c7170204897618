#pragma once
// The names screenshots take: VESK0001.PNG, VESK0002.PNG, ... in the order taken.

#include <optional>
#include <string>
#include <vector>

namespace vesk {

inline constexpr int kLastScreenshotNumber = 9999;

// "VESK0001.PNG" for 1.
std::string screenshot_name(int number);

// The name after the highest-numbered screenshot among `existing` (letter case ignored), so
// screenshots stay in the order taken; once VESK9999.PNG exists, the lowest free number;
// nullopt when every number is taken.
std::optional<std::string> next_screenshot_name(const std::vector<std::string>& existing);

}  // namespace vesk
