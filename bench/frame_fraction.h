#pragma once
// Drawing benchmarks report how much of one 60 Hz frame an iteration takes.

#include <benchmark/benchmark.h>

#include <chrono>

namespace vesk {

class FrameFraction {
 public:
  // Call after the benchmark's loop: below 1 the work fits in a frame.
  void report(benchmark::State& state) const {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    state.counters["frame_fraction"] =
        benchmark::Counter(elapsed.count() * 60.0, benchmark::Counter::kAvgIterations);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace vesk
