#pragma once
// Starts a program with its standard input and output on the given descriptors (-1 leaves
// one as it is); a program that cannot be run says why on its standard error and exits 127.

#include <sys/types.h>

#include <string>
#include <vector>

namespace vesk::meet_load {

struct StandardStreams {
  int input = -1;
  int output = -1;
  int error = -1;
};

// The child's process id, or -1 if none could be made.
pid_t start_program(const std::string& path, const std::vector<std::string>& arguments,
                    const StandardStreams& streams);

}  // namespace vesk::meet_load
