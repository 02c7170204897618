#pragma once
// Screenshots: VESK0001.PNG, VESK0002.PNG, ... in a folder, never replacing a file; in the
// home folder where the current one cannot be written.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "display/png_image.h"
#include "display/screenshot_names.h"

namespace vesk {

// Names for the file a screenshot is first written to, a new one at every call.
using TemporaryNames = std::function<std::string()>;
// ".VESK-screenshot-" and 16 random hexadecimal digits, ".partial": a name no one can guess.
std::string random_temporary_name();

// Writes `image` under the next free name in `folder`. The file is first written under a
// temporary name from `temporary_names`, created only where nothing (not even a symbolic
// link) has that name, and written through its own descriptor; then it takes its final name
// only where nothing has that name either, so it appears whole and at once and never replaces
// or writes through anything. Nothing stays behind on failure. nullopt on failure.
std::optional<std::filesystem::path> save_screenshot(
    const std::filesystem::path& folder, const RgbImage& image,
    const TemporaryNames& temporary_names = random_temporary_name);

// The two ways a written screenshot takes its final name, each only where nothing (not even a
// dangling symbolic link) has that name: `taken` then, `impossible` where that way cannot work.
enum class NameClaim { claimed, taken, impossible };
// A hard link to the file open as `descriptor`, made through /proc/self/fd.
NameClaim link_to_name(int descriptor, const std::filesystem::path& target);
// Where hard links cannot be made: renames `temporary`, only while it is still the file open as
// `descriptor`.
NameClaim rename_to_name(int descriptor, const std::filesystem::path& temporary,
                         const std::filesystem::path& target);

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
