#pragma once
// Whole runs of the two-player games on the headless backend: keys from a script, the other
// side a scripted peer on link port 1, the games played under the program's own trap.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "display/errors.h"
#include "display/headless/headless_platform.h"
#include "link/link_games.h"
#include "link/link_line.h"
#include "link/link_state.h"
#include "link/vesklink.h"
#include "tests/support/scripted_peer.h"

namespace vesk::testing {

// This side's fleet: C A0–A4, B B0–B3, S C0–C2 along rows, D F7–F8, P J9.
inline constexpr std::string_view kLinkPlacement = "A0B0C0F7J9";
inline const Fleet kLinkPlacementFleet = fleet_from_rows({
    "CCCCC.....",
    "BBBB......",
    "SSS.......",
    "..........",
    "..........",
    ".......DD.",
    "..........",
    "..........",
    "..........",
    ".........P",
});

// The other side's fleet in most games: P A0, C down column 9, D G0–G1, S H5–H7, B J0–J3.
inline const Fleet kPeerFleet = fleet_from_rows({
    "P........C",
    ".........C",
    ".........C",
    ".........C",
    ".........C",
    "..........",
    "DD........",
    ".....SSS..",
    "..........",
    "BBBB......",
});

enum class LinkEnding {
  returned,         // play_link_games returned its status
  script_ended,     // the keys ran out at a key poll
  error_screen,     // a ProgramError reached the trap
  connection_lost,  // LineLost reached the trap
  window_closed,    // the platform ended the program
  time_limit,       // still waiting when the test's time ran out
};

inline LinkEnding ending_of(LinkTrapEnding ending) {
  switch (ending) {
    case LinkTrapEnding::returned:
      return LinkEnding::returned;
    case LinkTrapEnding::error_screen:
      return LinkEnding::error_screen;
    case LinkTrapEnding::connection_lost:
      return LinkEnding::connection_lost;
  }
  return LinkEnding::returned;
}

inline std::string square_keys(int square) {
  return {static_cast<char>('A' + square / 10), static_cast<char>('0' + square % 10)};
}

struct LinkRun {
  HeadlessPlatform platform;
  Machine machine{platform};
  LinkState state;
  // Valid until the program closes its port; the log stays.
  ScriptedPeer* peer = nullptr;
  std::shared_ptr<const PeerLog> peer_log;
  int status = -1;
  LinkEnding ending = LinkEnding::returned;
  int error_number = 0;
  int checks_planned = 0;
  int checks_done = 0;

  // Far beyond any scripted game: a flow that waits where it should not ends the test.
  static constexpr double kTimeLimitMs = 30 * 60 * 1000.0;

  // Who stands behind link port 1: a scripted peer, or a port the test attaches itself.
  enum class OtherSide { scripted_peer, attached_by_the_test };

  // `opening_flag` 1: this side opens the first game.
  explicit LinkRun(int opening_flag, OtherSide other_side = OtherSide::scripted_peer) {
    platform.set_time_limit(kTimeLimitMs);
    state.opening_flag = opening_flag;
    if (other_side == OtherSide::attached_by_the_test) {
      return;
    }
    auto port = std::make_unique<ScriptedPeer>(platform.clock_for_ports());
    peer = port.get();
    peer_log = port->log();
    platform.attach_link_port(1, std::move(port));
  }
  LinkRun(const LinkRun&) = delete;
  LinkRun& operator=(const LinkRun&) = delete;
  ~LinkRun() { EXPECT_EQ(checks_done, checks_planned) << "a scripted check was never reached"; }

  // Runs `check` when the program reaches this point of the key script.
  void at_this_point(std::function<void()> check) { platform.then(counted(std::move(check))); }
  // Runs `check` at the first pump after `at_ms`, wherever the program is then.
  void at_time(double at_ms, std::function<void()> check) {
    peer->at_time(at_ms, counted(std::move(check)));
  }

  // Runs `check` as soon as the program has written `program_lines` lines.
  void when_written(int program_lines, std::function<void()> check) {
    peer->when_heard(program_lines, counted(std::move(check)));
  }

  // The set-up leaves the text screen and the open port; then the games, under the program's
  // own trap.
  void run() {
    try {
      const LinkTrapResult result = run_under_link_trap(machine, [this] {
        machine.set_screen_mode(0);
        LinkLine line(machine, platform.open_link_port(1));
        return play_link_games(machine, state, line);
      });
      status = result.status;
      error_number = result.error_number;
      ending = ending_of(result.ending);
    } catch (const ProgramExit& exit) {
      status = exit.status;
      ending = LinkEnding::window_closed;
    } catch (const ScriptEnded&) {
      ending = LinkEnding::script_ended;
    } catch (const TimeLimitReached&) {
      ending = LinkEnding::time_limit;
    }
  }

  // The program's lines, split at their CRs.
  std::vector<std::string> lines_written() const { return split_lines(platform.bytes_written()); }
  static std::vector<std::string> split_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (char byte : bytes) {
      if (byte == '\r') {
        lines.push_back(line);
        line.clear();
      } else {
        line += byte;
      }
    }
    return lines;
  }

 private:
  std::function<void()> counted(std::function<void()> check) {
    ++checks_planned;
    return [this, check = std::move(check)] {
      check();
      ++checks_done;
    };
  }
};

}  // namespace vesk::testing
