#include "opponent/computer_targeting.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace vesk {
namespace {

bool is_ship_letter(CellCode cell) {
  return ship_class_index(static_cast<char>(cell)) >= 0;
}

// The first square holding `letter`, or -1.
int lowest_square_of(const GameState& state, char letter) {
  for (int square = 0; square < 100; ++square) {
    if (state.player_grid[square] == static_cast<CellCode>(letter)) {
      return square;
    }
  }
  return -1;
}

int lowest_remaining_ship_square(const GameState& state) {
  for (int square = 0; square < 100; ++square) {
    if (is_ship_letter(state.player_grid[square])) {
      return square;
    }
  }
  return -1;
}

// While chasing: the chased ship's lowest square, else the next letters' in the order B, S, D.
int chased_square(const GameState& state) {
  static constexpr std::string_view kChaseLetters = "CBSD";
  const int chased = chased_class(state.target_mode);
  const std::size_t first = chased >= kCarrier && chased <= kDestroyer ? chased : 0;
  for (std::size_t letter = first; letter < kChaseLetters.size(); ++letter) {
    const int square = lowest_square_of(state, kChaseLetters[letter]);
    if (square >= 0) {
      return square;
    }
  }
  return -1;
}

// The two digits at `position`.
int two_digit_number(std::string_view text, std::size_t position) {
  return (text[position] - '0') * 10 + (text[position + 1] - '0');
}

}  // namespace

int square_from_random_value(float value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.7g", static_cast<double>(value));
  std::string_view text = digits;
  if (text.starts_with("0.")) {
    text.remove_prefix(1);  // single-precision texts have no zero before the point
  }
  // Characters 4 and 5 of the printed number, those that exist, read by their leading digits;
  // the printed number's first character is the sign's place, not part of `text`.
  int square = 0;
  for (std::size_t position = 2; position <= 3 && position < text.size(); ++position) {
    const char character = text[position];
    if (character < '0' || character > '9') {
      break;
    }
    square = square * 10 + (character - '0');
  }
  return square;
}

int draw_random_square(Machine& machine) {
  const std::string start = machine.clock_text();
  // Minutes and seconds of "hh:mm:ss" read as one four-digit number.
  machine.random_seed(two_digit_number(start, 3) * 100 + two_digit_number(start, 6));
  while (machine.clock_text() == start) {
    const float value = machine.random_value();
    machine.random_seed(std::floor(value * 64000.0F) - 32000.0F);
    machine.idle();
  }
  return square_from_random_value(machine.random_value());
}

int choose_computer_shot(Machine& machine, GameState& state) {
  for (;;) {
    if (state.target_mode != TargetMode::hunting) {
      const int square = chased_square(state);
      if (square >= 0) {
        state.computer_shot_index = square;
        return square;
      }
      state.target_mode =
          TargetMode::hunting;  // nothing left to chase: hunt instead of looping for ever
    }
    const int square = draw_random_square(machine);
    const CellCode cell = state.player_grid[square];
    if (cell == kFiredAt || cell == kHitShip) {
      continue;
    }
    int shot = square;
    if (cell == kOpenWater && state.computer_miss_count >= state.miss_allowance) {
      const int ship_square = lowest_remaining_ship_square(state);
      if (ship_square >= 0) {
        shot = ship_square;
      }
    }
    state.computer_shot_index = shot;
    return shot;
  }
}

}  // namespace vesk
