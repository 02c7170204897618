#include "bench/meet_load/program_start.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vesk::meet_load {

pid_t start_program(const std::string& path, const std::vector<std::string>& arguments,
                    const StandardStreams& streams) {
  std::vector<std::string> words = {path};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) {
    return pid;
  }
  // The pipes are opened close-on-exec; the copies made here are not.
  const int targets[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[] = {streams.input, streams.output, streams.error};
  for (int index = 0; index < 3; ++index) {
    if (sources[index] >= 0) {
      ::dup2(sources[index], targets[index]);
    }
  }
  ::execv(path.c_str(), argv.data());
  std::fprintf(stderr, "cannot run %s: %s\n", path.c_str(), std::strerror(errno));
  ::_exit(127);
}

}  // namespace vesk::meet_load
