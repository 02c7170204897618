#pragma once
// Screenshots: VESK0001.PNG, VESK0002.PNG, ... in a folder, never replacing a file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "display/png_image.h"

namespace vesk {

inline constexpr int kLastScreenshotNumber = 9999;

// "VESK0001.PNG" for 1.
std::string screenshot_name(int number);

// The name after the highest-numbered screenshot among `existing` (letter case ignored), so
// screenshots stay in the order taken; once VESK9999.PNG exists, the lowest free number;
// nullopt when every number is taken.
std::optional<std::string> next_screenshot_name(const std::vector<std::string>& existing);

// Writes `image` under the next free name in `folder`. The file appears whole and at once,
// and a file that appeared meanwhile under that name is never replaced. nullopt on failure.
std::optional<std::filesystem::path> save_screenshot(const std::filesystem::path& folder,
                                                     const RgbImage& image);

}  // namespace vesk
