#pragma once
// Handing over to another program: the process is replaced by the named executable.

#include <functional>
#include <string_view>

namespace vesk {

// Finds `name` with find_program (the current directory, then beside this executable),
// runs `before_exec` (where the window and the sound are shut), and replaces this process
// by it with no arguments; open files are closed on the way. Throws ProgramError(53) when
// the program is not found ("NAME NOT FOUND") or cannot be started; `before_exec` has run
// in the second case only.
[[noreturn]] void exec_program(std::string_view name, const std::function<void()>& before_exec);

}  // namespace vesk
