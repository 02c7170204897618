#include "display/program_files.h"

#include <unistd.h>

#include <system_error>

namespace vesk {
namespace {

bool is_runnable(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

bool is_readable(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), R_OK) == 0;
}

// The current folder, or an empty path when it has been deleted or cannot be named.
std::filesystem::path current_folder() {
  std::error_code error;
  auto current = std::filesystem::current_path(error);
  return error ? std::filesystem::path() : current;
}

}  // namespace

std::filesystem::path executable_directory() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? current_folder() : self.parent_path();
}

std::optional<std::filesystem::path> find_program_in(std::string_view name,
                                                     const std::filesystem::path& current,
                                                     const std::filesystem::path& beside) {
  // Only a bare name is looked up: no folder part can steer the lookup elsewhere.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
    return std::nullopt;
  }
  for (const auto& folder : {current, beside}) {
    // An empty folder is one that could not be named: it is not the current one in disguise.
    if (folder.empty()) {
      continue;
    }
    auto candidate = folder / std::filesystem::path(name);
    if (is_runnable(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> find_program(std::string_view name) {
  return find_program_in(name, current_folder(), executable_directory());
}

std::optional<std::filesystem::path> find_data_file_in(std::string_view name,
                                                       const std::filesystem::path& current,
                                                       const std::filesystem::path& beside) {
  const std::filesystem::path folders[] = {
      current, beside,
      beside.empty() ? beside : (beside / VESK_DATA_DIR_FROM_PROGRAMS).lexically_normal(),
      std::filesystem::path(VESK_INSTALLED_DATA_DIR)};
  for (const auto& folder : folders) {
    if (folder.empty()) {
      continue;
    }
    auto candidate = folder / std::filesystem::path(name);
    if (is_readable(candidate)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> find_data_file(std::string_view name) {
  // A current folder that has gone away is simply not searched.
  return find_data_file_in(name, current_folder(), executable_directory());
}

}  // namespace vesk
