#pragma once
// Whole runs of the solo game on the headless backend, driven by key scripts.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/headless/headless_platform.h"
#include "game/game_state.h"
#include "game/vesksolo.h"

namespace vesk::testing {

// The five ships along rows A..E from column 0: C 0-4, B 10-13, S 20-22, D 30-31, P 40.
inline constexpr std::string_view kPlacementAlongRows = "A0B0C0D0E0";

struct SoloRun {
  HeadlessPlatform platform;
  Machine machine{platform};
  GameState state;
  int status = -1;
  bool script_ended = false;
  int checks_planned = 0;
  int checks_done = 0;

  // Every check put in the script must have been reached by the time the run is over.
  ~SoloRun() { EXPECT_EQ(checks_done, checks_planned) << "a scripted check was never reached"; }

  // Runs `check` when the program reaches this point of the script.
  void at_this_point(std::function<void()> check) {
    ++checks_planned;
    platform.then([this, check = std::move(check)] {
      check();
      ++checks_done;
    });
  }

  // Runs the program until it ends or the script runs out.
  void run() {
    try {
      status = run_vesksolo(machine, state);
    } catch (const ScriptEnded&) {
      script_ended = true;
    }
  }
  // The key texts naming a square: its row letter and column digit.
  static std::string square_keys(int square) {
    return {static_cast<char>('A' + square / 10), static_cast<char>('0' + square % 10)};
  }
  std::vector<int> computer_ship_squares() const {
    std::vector<int> squares;
    for (int square = 0; square < 100; ++square) {
      if (ship_class_index(static_cast<char>(state.computer_grid[square])) >= 0) {
        squares.push_back(square);
      }
    }
    return squares;
  }
  std::vector<int> computer_water_squares() const {
    std::vector<int> squares;
    for (int square = 0; square < 100; ++square) {
      if (state.computer_grid[square] == kOpenWater) {
        squares.push_back(square);
      }
    }
    return squares;
  }
};

}  // namespace vesk::testing
