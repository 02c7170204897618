#pragma once
// Screenshots: VESK0001.PNG, VESK0002.PNG, ... in a folder, never replacing a file; in the
// home folder where the current one cannot be written.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "display/png_image.h"
#include "display/screenshot_names.h"

namespace vesk {

// Writes `image` under the next free name in `folder`. The file appears whole and at once,
// and a file that appeared meanwhile under that name is never replaced. nullopt on failure.
std::optional<std::filesystem::path> save_screenshot(const std::filesystem::path& folder,
                                                     const RgbImage& image);

// The folders a screenshot may go to, in order: the current folder, then the home folder;
// unknown (a deleted current folder, no $HOME) or relative ones left out, each folder once.
std::vector<std::filesystem::path> screenshot_folders(
    const std::optional<std::filesystem::path>& current,
    const std::optional<std::filesystem::path>& home);

// The current folder, or nothing when it has been deleted (its path is then unknown).
std::optional<std::filesystem::path> current_folder();
// $HOME, or nothing when it is unset or empty.
std::optional<std::filesystem::path> home_folder();

struct ScreenshotSaving {
  std::optional<std::filesystem::path> saved;
  // Why nothing was saved, in words for the window's title; "" once saved.
  std::string why_not;
};

// Saves `image` in the first of `folders` that takes it.
ScreenshotSaving save_screenshot_in(const std::vector<std::filesystem::path>& folders,
                                    const RgbImage& image);

// What the window's title says about it: "saved VESK0003.PNG" in the `current` folder, the
// file's full path elsewhere, or why it could not be saved.
std::string screenshot_notice(const ScreenshotSaving& saving,
                              const std::optional<std::filesystem::path>& current);

}  // namespace vesk
