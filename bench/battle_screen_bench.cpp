// The whole battle screen, background and completion, against the time of one 60 Hz frame.

#include <benchmark/benchmark.h>

#include <chrono>

#include "game/battle_screen.h"

namespace vesk {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

void BM_DrawBattleScreen(benchmark::State& bench) {
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  GameState state;
  state.skill_level = '5';
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : bench) {
    draw_battle_screen_background(screen, state);
    complete_battle_screen(screen, state);
    benchmark::DoNotOptimize(screen.pixels().data());
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // Seconds per whole screen as a share of one frame: below 1 the screen fits in a frame.
  bench.counters["frame_fraction"] =
      benchmark::Counter(elapsed.count() / kFrameSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawBattleScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesk
