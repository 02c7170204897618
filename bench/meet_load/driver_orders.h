#pragma once
// What one driver process is to do, as the coordinating process gives it on the command line
// it re-runs itself with ("meet_load --driver ...").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vesk::meet_load {

// Where the pairs' connections go.
enum class Target { kDirect, kRelay, kServiceTcp, kServiceWebSocket };

// Games: whole games at the line's pace. Meetings: register, call, one byte each way, hang up,
// again, as fast as the target allows. Idle: answerers register and wait.
enum class DriverMode { kGames, kMeetings, kIdle };

const char* target_name(Target target);

struct DriverOrders {
  DriverMode mode = DriverMode::kGames;
  Target target = Target::kDirect;
  int port = 0;
  int pairs = 0;
  // The games are numbered across all drivers, so that each phase plays the same ones.
  int first_pair = 0;
  int shots = 60;
  int bits_per_second = 300;
  // CLOCK_MONOTONIC (shared by all processes) at the phase's start: where the message counts'
  // tenths of a second begin.
  std::int64_t base_ns = 0;
  double seconds = 0;
  int in_flight = 1;
};

std::vector<std::string> driver_arguments(const DriverOrders& orders);
std::optional<DriverOrders> parse_driver_orders(const std::vector<std::string>& arguments);

}  // namespace vesk::meet_load
