#include "display/screenshot_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace vesk {
namespace {

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  return names;
}

}  // namespace

std::optional<std::filesystem::path> save_screenshot(const std::filesystem::path& folder,
                                                     const RgbImage& image) {
  const std::filesystem::path partial =
      folder / (".VESK-screenshot-" + std::to_string(::getpid()) + ".partial");
  if (!write_png(partial, image)) {
    std::remove(partial.c_str());
    return std::nullopt;
  }
  // A hard link is made only where no file has the name: the check and the claim are one.
  std::optional<std::filesystem::path> saved;
  for (int attempt = 0; attempt < 16 && !saved; ++attempt) {
    const auto name = next_screenshot_name(names_in(folder));
    if (!name) {
      break;
    }
    const std::filesystem::path target = folder / *name;
    if (::link(partial.c_str(), target.c_str()) == 0) {
      saved = target;
    } else if (errno != EEXIST) {
      // A file system without hard links: check, then rename.
      std::error_code error;
      if (!std::filesystem::exists(target, error) && !error &&
          std::rename(partial.c_str(), target.c_str()) == 0) {
        saved = target;
      }
      break;
    }
  }
  std::remove(partial.c_str());
  return saved;
}

std::vector<std::filesystem::path> screenshot_folders(
    const std::optional<std::filesystem::path>& current,
    const std::optional<std::filesystem::path>& home) {
  std::vector<std::filesystem::path> folders;
  for (const auto& folder : {current, home}) {
    if (!folder || folder->empty() || folder->is_relative()) {
      continue;
    }
    std::filesystem::path clean = folder->lexically_normal();
    if (!clean.has_filename() && clean.has_relative_path()) {
      clean = clean.parent_path();  // "/home/anna/" is "/home/anna"
    }
    bool known = false;
    for (const auto& earlier : folders) {
      std::error_code error;
      known = known || earlier == clean || std::filesystem::equivalent(earlier, clean, error);
    }
    if (!known) {
      folders.push_back(clean);
    }
  }
  return folders;
}

std::optional<std::filesystem::path> current_folder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) {
    return std::nullopt;
  }
  return folder;
}

std::optional<std::filesystem::path> home_folder() {
  const char* folder = std::getenv("HOME");
  if (folder == nullptr || *folder == '\0') {
    return std::nullopt;
  }
  return std::filesystem::path(folder);
}

ScreenshotSaving save_screenshot_in(const std::vector<std::filesystem::path>& folders,
                                    const RgbImage& image) {
  bool full = false;
  for (const auto& folder : folders) {
    if (auto saved = save_screenshot(folder, image)) {
      return {std::move(saved), ""};
    }
    full = full || !next_screenshot_name(names_in(folder));
  }
  if (folders.empty()) {
    return {std::nullopt, "no folder to save it in"};
  }
  return {std::nullopt,
          full ? "every name up to VESK9999.PNG is taken" : "no folder can be written"};
}

std::string screenshot_notice(const ScreenshotSaving& saving,
                              const std::optional<std::filesystem::path>& current) {
  if (!saving.saved) {
    return "screenshot not saved: " + saving.why_not;
  }
  const auto in_current = screenshot_folders(current, std::nullopt);
  if (!in_current.empty() && saving.saved->parent_path() == in_current.front()) {
    return "saved " + saving.saved->filename().string();
  }
  return "saved " + saving.saved->string();
}

}  // namespace vesk
