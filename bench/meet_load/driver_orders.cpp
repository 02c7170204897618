#include "bench/meet_load/driver_orders.h"

#include <array>
#include <sstream>
#include <utility>

namespace vesk::meet_load {
namespace {

constexpr std::array<std::pair<Target, const char*>, 4> kTargets = {{
    {Target::kDirect, "direct"},
    {Target::kRelay, "relay"},
    {Target::kServiceTcp, "tcp"},
    {Target::kServiceWebSocket, "websocket"},
}};
constexpr std::array<std::pair<DriverMode, const char*>, 3> kModes = {{
    {DriverMode::kGames, "games"},
    {DriverMode::kMeetings, "meetings"},
    {DriverMode::kIdle, "idle"},
}};

template <typename Value>
bool read(const std::string& text, Value& value) {
  std::istringstream in(text);
  return static_cast<bool>(in >> value) && in.eof();
}

}  // namespace

const char* target_name(Target target) {
  for (const auto& [value, name] : kTargets) {
    if (value == target) {
      return name;
    }
  }
  return "?";
}

std::vector<std::string> driver_arguments(const DriverOrders& orders) {
  const char* mode = "?";
  for (const auto& [value, name] : kModes) {
    if (value == orders.mode) {
      mode = name;
    }
  }
  std::ostringstream seconds;
  seconds.precision(9);
  seconds << orders.seconds;
  return {"--driver",
          mode,
          "--target",
          target_name(orders.target),
          "--port",
          std::to_string(orders.port),
          "--pairs",
          std::to_string(orders.pairs),
          "--first-pair",
          std::to_string(orders.first_pair),
          "--shots",
          std::to_string(orders.shots),
          "--bits-per-second",
          std::to_string(orders.bits_per_second),
          "--base-ns",
          std::to_string(orders.base_ns),
          "--seconds",
          seconds.str(),
          "--in-flight",
          std::to_string(orders.in_flight)};
}

std::optional<DriverOrders> parse_driver_orders(const std::vector<std::string>& arguments) {
  DriverOrders orders;
  if (arguments.size() % 2 != 0) {
    return std::nullopt;
  }
  for (std::size_t index = 0; index < arguments.size(); index += 2) {
    const std::string& name = arguments[index];
    const std::string& value = arguments[index + 1];
    bool good = false;
    if (name == "--driver") {
      for (const auto& [mode, text] : kModes) {
        if (value == text) {
          orders.mode = mode;
          good = true;
        }
      }
    } else if (name == "--target") {
      for (const auto& [target, text] : kTargets) {
        if (value == text) {
          orders.target = target;
          good = true;
        }
      }
    } else if (name == "--port") {
      good = read(value, orders.port);
    } else if (name == "--pairs") {
      good = read(value, orders.pairs);
    } else if (name == "--first-pair") {
      good = read(value, orders.first_pair);
    } else if (name == "--shots") {
      good = read(value, orders.shots);
    } else if (name == "--bits-per-second") {
      good = read(value, orders.bits_per_second) && orders.bits_per_second > 0;
    } else if (name == "--base-ns") {
      good = read(value, orders.base_ns);
    } else if (name == "--seconds") {
      good = read(value, orders.seconds);
    } else if (name == "--in-flight") {
      good = read(value, orders.in_flight) && orders.in_flight > 0;
    }
    if (!good) {
      return std::nullopt;
    }
  }
  return orders;
}

}  // namespace vesk::meet_load
