#include "bench/meet_load/driver_report.h"

#include <algorithm>
#include <sstream>

#include "bench/meet_load/sparse_counts.h"

namespace vesk::meet_load {
namespace {

constexpr const char* kHead = "report";
constexpr const char* kWhy = " why=";

// Far beyond any phase: a day in slots.
constexpr std::size_t kMostSlots = 864'000;

}  // namespace

void DriverReport::merge(const DriverReport& other) {
  pairs += other.pairs;
  joined += other.joined;
  finished += other.finished;
  failed += other.failed;
  bytes_expected += other.bytes_expected;
  bytes_checked += other.bytes_checked;
  games_timed += other.games_timed;
  game_seconds_sum += other.game_seconds_sum;
  game_seconds_max = std::max(game_seconds_max, other.game_seconds_max);
  cpu_seconds += other.cpu_seconds;
  elapsed_seconds = std::max(elapsed_seconds, other.elapsed_seconds);
  round_trips.merge(other.round_trips);
  messages_per_slot.resize(std::max(messages_per_slot.size(), other.messages_per_slot.size()));
  for (std::size_t slot = 0; slot < other.messages_per_slot.size(); ++slot) {
    messages_per_slot[slot] += other.messages_per_slot[slot];
  }
  if (first_failure.empty()) {
    first_failure = other.first_failure;
  }
}

std::uint64_t DriverReport::messages_between(long first_slot, long end_slot) const {
  std::uint64_t messages = 0;
  for (long slot = std::max(0L, first_slot);
       slot < end_slot && slot < static_cast<long>(messages_per_slot.size()); ++slot) {
    messages += messages_per_slot[static_cast<std::size_t>(slot)];
  }
  return messages;
}

std::string report_line(const DriverReport& report) {
  std::ostringstream out;
  out.precision(9);
  out << kHead << " pairs=" << report.pairs << " joined=" << report.joined
      << " finished=" << report.finished << " failed=" << report.failed
      << " expected=" << report.bytes_expected << " checked=" << report.bytes_checked
      << " timed=" << report.games_timed << " game_sum=" << report.game_seconds_sum
      << " game_max=" << report.game_seconds_max << " cpu=" << report.cpu_seconds
      << " elapsed=" << report.elapsed_seconds << " trips=" << report.round_trips.text()
      << " slots=" << sparse_text(report.messages_per_slot);
  std::string why = report.first_failure;
  std::replace(why.begin(), why.end(), '\n', ' ');
  out << kWhy << why;
  return out.str();
}

bool parse_report_line(const std::string& line, DriverReport& report) {
  report = DriverReport();
  const std::size_t why = line.find(kWhy);
  if (line.rfind(kHead, 0) != 0 || why == std::string::npos) {
    return false;
  }
  report.first_failure = line.substr(why + std::string(kWhy).size());
  std::istringstream in(line.substr(0, why));
  std::string field;
  in >> field;
  int fields = 0;
  while (in >> field) {
    const std::size_t equals = field.find('=');
    if (equals == std::string::npos) {
      return false;
    }
    const std::string name = field.substr(0, equals);
    std::istringstream value(field.substr(equals + 1));
    bool good = true;
    if (name == "pairs") {
      good = static_cast<bool>(value >> report.pairs);
    } else if (name == "joined") {
      good = static_cast<bool>(value >> report.joined);
    } else if (name == "finished") {
      good = static_cast<bool>(value >> report.finished);
    } else if (name == "failed") {
      good = static_cast<bool>(value >> report.failed);
    } else if (name == "expected") {
      good = static_cast<bool>(value >> report.bytes_expected);
    } else if (name == "checked") {
      good = static_cast<bool>(value >> report.bytes_checked);
    } else if (name == "timed") {
      good = static_cast<bool>(value >> report.games_timed);
    } else if (name == "game_sum") {
      good = static_cast<bool>(value >> report.game_seconds_sum);
    } else if (name == "game_max") {
      good = static_cast<bool>(value >> report.game_seconds_max);
    } else if (name == "cpu") {
      good = static_cast<bool>(value >> report.cpu_seconds);
    } else if (name == "elapsed") {
      good = static_cast<bool>(value >> report.elapsed_seconds);
    } else if (name == "trips") {
      good = report.round_trips.parse(value.str());
    } else if (name == "slots") {
      good = add_sparse(value.str(), kMostSlots, report.messages_per_slot);
    } else {
      good = false;
    }
    if (!good) {
      return false;
    }
    ++fields;
  }
  return fields == 13;
}

}  // namespace vesk::meet_load
