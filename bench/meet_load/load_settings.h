#pragma once
// What a run of meet_load measures, from its command line.

#include <optional>
#include <string>
#include <vector>

namespace vesk::meet_load {

// How the pairs reach the meeting service.
enum class Way { kTcp, kWebSocket };

const char* way_name(Way way);

// Stands in the sizes for the most pairs the open-file limit lets the service hold.
inline constexpr int kLargestSize = 0;

struct LoadSettings {
  // Pairs playing at once, one game phase each.
  std::vector<int> sizes = {1000, 5000, kLargestSize};
  std::vector<Way> ways = {Way::kTcp, Way::kWebSocket};
  int shots = 60;
  int bits_per_second = 300;
  int pairs_per_driver = 1000;
  // The joining phase; no drivers skips it.
  int meeting_drivers = 8;
  int meetings_in_flight = 32;
  double meeting_seconds = 3;
  // Answerers registered and left waiting, for the memory one of them takes; 0 skips it.
  int idle = 1000;
  std::string service;
  std::string relay;
  // Passed to the service after the benchmark's own options, so they win.
  std::vector<std::string> service_options;
};

struct ParsedSettings {
  std::optional<LoadSettings> settings;
  // The usage for --help, or why the command line is wrong.
  std::string message;
};

ParsedSettings parse_load_settings(const std::vector<std::string>& arguments);

}  // namespace vesk::meet_load
