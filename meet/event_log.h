#pragma once
// Where the service tells what happens: one line per event, never the bytes of a call.

#include <functional>
#include <string>

namespace vesk::meet {

using EventLog = std::function<void(const std::string& line)>;

// Writes each line to standard error, after the time in UTC.
EventLog standard_error_log();

}  // namespace vesk::meet
