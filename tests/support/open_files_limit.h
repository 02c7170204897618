#pragma once
// For a test that needs more open files than the usual soft limit (1024, what su and build
// chroots give): it raises its own soft limit as far as the hard one allows, and skips with the
// reason when that is still not enough. Header-only, for the meeting service's tests too.

#include <sys/resource.h>

#include <string>

namespace vesk::testing {

// Raises the soft limit of open files to `wanted` where the hard limit allows: "" once the
// soft limit is at least that, else why not.
inline std::string raise_open_files_limit(rlim_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return "the open-files limit cannot be read";
  }
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    limit.rlim_cur =
        limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted ? wanted : limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    return "needs " + std::to_string(wanted) + " open files, and the hard limit is " +
           std::to_string(limit.rlim_max) + " (ulimit -Hn)";
  }
  return "";
}

}  // namespace vesk::testing
