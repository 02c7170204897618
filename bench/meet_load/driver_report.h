#pragma once
// What a driver process counted and timed, sent to the coordinating process as one line on
// its standard output when it is done, and the sum of all of them.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/meet_load/latency_histogram.h"

namespace vesk::meet_load {

// Messages are counted per tenth of a second since the phase's start, so that the coordinator
// can count those of any stretch of it.
inline constexpr int kSlotMs = 100;

struct DriverReport {
  int pairs = 0;
  int joined = 0;
  // Whole games played, meetings made or answerers registered, by the driver's mode.
  int finished = 0;
  int failed = 0;
  std::uint64_t bytes_expected = 0;
  std::uint64_t bytes_checked = 0;
  int games_timed = 0;
  double game_seconds_sum = 0;
  double game_seconds_max = 0;
  // The driver's own processor time and wall time from "go" to its end.
  double cpu_seconds = 0;
  double elapsed_seconds = 0;
  LatencyHistogram round_trips;
  std::vector<std::uint64_t> messages_per_slot;
  std::string first_failure;

  void merge(const DriverReport& other);
  std::uint64_t messages_between(long first_slot, long end_slot) const;
};

// One line, without its LF.
std::string report_line(const DriverReport& report);
bool parse_report_line(const std::string& line, DriverReport& report);

}  // namespace vesk::meet_load
