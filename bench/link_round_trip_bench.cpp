// A shot's round trip between two built-in modems over loopback TCP: " 34 " CR out, "M" CR
// back, as two programs exchange them. Reported against the line time of its 7 bytes at
// 300 bit/s (233 ms), the least any round trip can take.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "link/transport/built_in_modem_port.h"
#include "link/transport/input_queue.h"
#include "tests/support/loopback_tcp.h"

namespace vesk {
namespace {

constexpr double kLineTimeMs = 7 * InputQueue::kByteMs;

struct Modem {
  explicit Modem(int listen_port)
      : port(make_built_in_modem_port(testing::steady_port_clock(), listen_port)) {}
  std::unique_ptr<LinkPort> port;
  std::string read;
  void pump() {
    port->service();
    read += port->take(port->waiting());
  }
};

// Pumps both modems as two programs' loops would (every millisecond) until `side` has read
// `text`; false after ten seconds.
bool pump_until_read(Modem& side, Modem& other, const std::string& text) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (side.read.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > give_up) {
      return false;
    }
    side.pump();
    other.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void link_shot_round_trip(benchmark::State& state) {
  const testing::PortReservation reserved;
  const int port = reserved.port();
  Modem answerer(port);
  Modem caller(port);
  answerer.port->write("ATE0S0=1\r");
  caller.port->write("ATE0DT127.0.0.1:" + std::to_string(port) + "\r");
  if (!pump_until_read(caller, answerer, "CONNECT\r\n") ||
      !pump_until_read(answerer, caller, "CONNECT\r\n")) {
    state.SkipWithError("the modems did not connect");
    return;
  }
  caller.read.clear();
  answerer.read.clear();
  double total_ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    caller.port->write(" 34 \r");
    if (!pump_until_read(answerer, caller, " 34 \r")) {
      state.SkipWithError("the shot did not arrive");
      return;
    }
    answerer.port->write("M\r");
    if (!pump_until_read(caller, answerer, "M\r")) {
      state.SkipWithError("the answer did not arrive");
      return;
    }
    total_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    caller.read.clear();
    answerer.read.clear();
  }
  state.counters["line_time_ratio"] =
      benchmark::Counter(total_ms / kLineTimeMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(link_shot_round_trip)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
}  // namespace vesk
