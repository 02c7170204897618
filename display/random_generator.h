#pragma once
// The seedable generator behind the computer's choices: splitmix64 (a Weyl sequence over a 64-bit
// state, each step hashed by its finaliser), giving single-precision values in [0, 1) from the
// top 24 bits of each output.

#include <cstdint>

namespace vesk {

class RandomGenerator {
 public:
  // Mixes the number into the state, keeping the rest: a new generator seeded with a number
  // always gives the same sequence. Never replaces the state, or the computer's draw loop, which
  // re-seeds from its own output cut to 64 000 values, would fall into a few short cycles.
  void seed(double number);
  // A multiple of 2^-24 in [0, 1); all 24 mantissa bits random.
  float next_value();

 private:
  std::uint64_t state_ = 0;
};

}  // namespace vesk
