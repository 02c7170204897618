#pragma once
// Places on the battle screen that several tests read back: the turn sign's box and the pen
// point of a letter the end of a game reveals on the target board.

#include "display/screen.h"
#include "game/game_state.h"
#include "tests/support/screen_probe.h"

namespace vesk::testing {

// "YOUR TURN" and the other side's sign are drawn inside this box.
inline constexpr PixelBox kTurnSign{250, 69, 319, 85};

// Where the revealed ship letter of a square starts: 3 rows above the square's target point.
inline Point reveal_pen(int square) {
  const ScreenPoint point = target_board_point(square / 10, square % 10);
  return {point.x, point.y - 3};
}

}  // namespace vesk::testing
