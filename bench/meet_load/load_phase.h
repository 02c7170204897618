#pragma once
// One phase of a run: the target (the meeting service, the minimal relay or none for the
// direct floor) started afresh, driver processes sharing the pairs, and what the target used
// meanwhile, read from /proc and the kernel's socket table.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/meet_load/driver_orders.h"
#include "bench/meet_load/driver_report.h"
#include "bench/meet_load/load_settings.h"
#include "bench/meet_load/process_readings.h"
#include "bench/meet_load/socket_census.h"

namespace vesk::meet_load {

struct PhasePlan {
  DriverMode mode = DriverMode::kGames;
  Target target = Target::kDirect;
  int pairs = 0;
  int drivers = 1;
};

struct PhaseFigures {
  PhasePlan plan;
  DriverReport totals;
  // The largest share of one core a driver took: near 100 % it, not the target, set the pace.
  double busiest_driver_share = 0;
  bool has_target = false;
  // The target, started and idle, before any driver connected.
  MemoryReading at_start;
  long peak_resident_kib = 0;
  long peak_anonymous_kib = 0;
  // When every driver had set up its pairs (for waiting answerers, the figure itself).
  long set_up_resident_kib = 0;
  long set_up_anonymous_kib = 0;
  // The census with the most sockets of the target's port.
  SocketMemory sockets;
  // From "go" to the last driver's end.
  double phase_seconds = 0;
  double cpu_seconds = 0;
  // While every pair plays: from the last pair joined to the first game over.
  double window_seconds = 0;
  double window_cpu_seconds = 0;
  std::uint64_t window_messages = 0;
  // What the kernel lost meanwhile, anywhere on the machine.
  TcpTroubles tcp_troubles;
  int exit_status = 0;
  long refusals = 0;
  // Why the phase failed, if it did.
  std::vector<std::string> problems;
};

// `program` is this program's own file, which the drivers run.
PhaseFigures run_phase(const PhasePlan& plan, const LoadSettings& settings,
                       const std::string& program);

}  // namespace vesk::meet_load
