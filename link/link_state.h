#pragma once
// The one state of the two-player program: the game state it shares with the solo game, and
// what the link adds to it for the whole run.

#include <string>

#include "game/game_state.h"

namespace vesk {

// The opening flag's two values.
inline constexpr int kOtherSideOpens = 0;
inline constexpr int kThisSideOpens = 1;

struct LinkState {
  GameState game;
  // Who opens the next game: set by making the call, flipped at every game start.
  int opening_flag = kOtherSideOpens;
  // The single letters of the modem's output that can spell "CONNECT".
  std::string connect_collector;
  // What the latest read from the port during the set-up returned.
  std::string last_read_text;
  // The last message read while waiting for "PLAY", a shot or "AGAIN".
  std::string received_message;
};

}  // namespace vesk
