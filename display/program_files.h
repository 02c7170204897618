#pragma once
// Where the suite finds its programs and its data file: the current directory first, then
// the folder of the running executable, then (for data) the data folder of an installation
// beside that folder and, last, the data folder the build was configured for.

#include <filesystem>
#include <optional>
#include <string_view>

namespace vesk {

// The running executable's folder; the current one where that cannot be read, and an empty
// path when neither can be named. Never throws.
std::filesystem::path executable_directory();

// The named program in the current directory, else beside the running executable.
std::optional<std::filesystem::path> find_program(std::string_view name);
// The same lookup over explicit folders, for tests; an empty folder is not searched.
std::optional<std::filesystem::path> find_program_in(std::string_view name,
                                                     const std::filesystem::path& current,
                                                     const std::filesystem::path& beside);

// The data file: the current directory, beside the executable, the installed data folders.
std::optional<std::filesystem::path> find_data_file(std::string_view name);
// The same lookup from explicit folders, for tests: `current`, `beside`, the data folder of an
// installation whose programs are in `beside` (<beside>/../share/veskaron), the configured one.
std::optional<std::filesystem::path> find_data_file_in(std::string_view name,
                                                       const std::filesystem::path& current,
                                                       const std::filesystem::path& beside);

}  // namespace vesk
