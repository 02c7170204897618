/*
 * Replaces the running process with another of the programs, found by name. On success
 * exec_program does not return; a program that is not found or cannot be started ends in a
 * ProgramError, with the caller still running.
 */
#include "display/sdl/program_start.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "display/errors.h"
#include "display/program_files.h"

namespace vesk {
namespace {

// Every descriptor beyond the standard three is closed by the exec; if the exec fails they
// stay usable.
void close_files_on_exec() {
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
    return;
  }
#endif
  // Reached when the system call is missing or refused. Numbers that are not open make fcntl
  // return -1 and are skipped.
  const long limit = ::sysconf(_SC_OPEN_MAX);
  for (int descriptor = 3; descriptor < (limit > 0 ? limit : 1024); ++descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFD);
    if (flags >= 0) {
      ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
    }
  }
}

}  // namespace

void exec_program(std::string_view name, const std::function<void()>& before_exec) {
  const std::string program(name);
  const auto path = find_program(name);
  if (!path) {
    throw ProgramError(kFileNotFound, program + " NOT FOUND");
  }
  // Runs only once the program is found. The flush follows it, since exec discards whatever stdio
  // still holds in its buffers.
  before_exec();
  std::fflush(nullptr);
  close_files_on_exec();
  const std::string path_text = path->string();
  char* const arguments[] = {const_cast<char*>(path_text.c_str()), nullptr};
  ::execv(path_text.c_str(), arguments);
  // execv returns only on failure, and errno is read before another call can change it.
  std::string reason = std::strerror(errno);
  for (char& character : reason) {
    character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  }
  throw ProgramError(kFileNotFound, program + " CANNOT BE STARTED: " + reason);
}

}  // namespace vesk
