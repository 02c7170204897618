#pragma once
// What a driver process does between "go" and its report, in one of its modes, and what it
// tells the process around it on the way.

#include <chrono>
#include <functional>

#include "bench/meet_load/driver_report.h"

namespace vesk::meet_load {

using Clock = std::chrono::steady_clock;

// A pair or meeting in which nothing moved for this long has failed: the target is stuck.
inline constexpr std::chrono::seconds kStallLimit{30};

struct DriverSignals {
  // Every pair joined (or failed to).
  std::function<void()> all_set_up;
  // The first whole game is over, so from now on fewer pairs play.
  std::function<void()> first_finished;
  // The report is complete.
  std::function<void()> done;
};

class DriverWork {
 public:
  virtual ~DriverWork() = default;
  virtual void start() = 0;
  // The coordinator has measured what it wanted of the waiting answerers.
  virtual void end() {}
};

}  // namespace vesk::meet_load
