#pragma once
// A time of day that moves on only as it is read: each read is one step later than the one
// before, and nothing else moves it. With it the computer's clock-seeded draws depend on nothing
// but the program's own reads, so that a run in real time repeats a scripted one exactly.

#include "display/platform.h"

namespace vesk {

class SteppedClock {
 public:
  static constexpr double kStepMs = 1.0;

  explicit SteppedClock(TimeOfDay start);

  // The time of the next read: one step after the last one (the first read is one step after
  // the start), past midnight into the next day.
  TimeOfDay next_read();

 private:
  double day_ms_ = 0;
};

}  // namespace vesk
