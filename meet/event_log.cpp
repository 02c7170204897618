/*
 * Makes a log function that keeps no state: each call stamps its line and flushes it before the
 * caller goes on.
 */
#include "meet/event_log.h"

#include <cstdio>
#include <ctime>

namespace vesk::meet {

EventLog standard_error_log() {
  return [](const std::string& line) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &parts);
    std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
    std::fflush(stderr);
  };
}

}  // namespace vesk::meet
