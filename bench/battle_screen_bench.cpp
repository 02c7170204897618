// The whole battle screen, background and completion, against the time of one 60 Hz frame.

#include <benchmark/benchmark.h>

#include "bench/frame_fraction.h"
#include "game/battle_screen.h"

namespace vesk {
namespace {

void whole_battle_screen(benchmark::State& bench) {
  Screen screen;
  screen.set_mode(ScreenMode::graphics);
  GameState state;
  state.skill_level = '5';
  const FrameFraction frame;
  for (auto _ : bench) {
    draw_battle_screen_background(screen, state);
    complete_battle_screen(screen, state);
    benchmark::DoNotOptimize(screen.pixels().data());
  }
  frame.report(bench);
}
BENCHMARK(whole_battle_screen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesk
