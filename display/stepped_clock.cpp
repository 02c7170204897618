/*
 * Keeps the time of day as one count of milliseconds, which each read advances and then splits
 * into clock fields.
 */
#include "display/stepped_clock.h"

#include <cmath>

namespace vesk {
namespace {

constexpr double kDayMs = 24.0 * 3600.0 * 1000.0;

}  // namespace

SteppedClock::SteppedClock(TimeOfDay start)
    : day_ms_(((start.hours * 60.0 + start.minutes) * 60.0 + start.seconds) * 1000.0 +
              start.hundredths * 10.0) {}

TimeOfDay SteppedClock::next_read() {
  // Wrapping comes before the split, so the hours start again at 0: from 23:59:59.99 the tenth
  // read gives 0:00:00.00.
  day_ms_ = std::fmod(day_ms_ + kStepMs, kDayMs);
  const auto total_ms = static_cast<long long>(std::floor(day_ms_));
  TimeOfDay time;
  time.hours = static_cast<int>(total_ms / 3'600'000);
  time.minutes = static_cast<int>(total_ms / 60'000 % 60);
  time.seconds = static_cast<int>(total_ms / 1000 % 60);
  time.hundredths = static_cast<int>(total_ms / 10 % 100);
  return time;
}

}  // namespace vesk
