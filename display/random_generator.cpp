#include "display/random_generator.h"

#include <cmath>
#include <cstdint>

namespace vesk {

void RandomGenerator::seed(double number) {
  // Map the whole number onto the engine's seed range; the engine turns 0 into 1 itself.
  const auto whole = static_cast<std::int64_t>(std::floor(number));
  const std::int64_t modulus = std::minstd_rand::modulus;
  engine_.seed(static_cast<std::uint_fast32_t>(((whole % modulus) + modulus) % modulus));
}

float RandomGenerator::next_value() {
  // Values run 1..2^31-2; the top 24 of their 31 bits fill a float's mantissa exactly.
  const auto bits = static_cast<std::uint32_t>(engine_() - 1) >> 7;
  return static_cast<float>(bits) / 16777216.0F;
}

}  // namespace vesk
