#include "display/random_generator.h"

#include <cstring>

namespace vesk {
namespace {

constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15;

// The splitmix64 finaliser: a bijection on 64 bits in which every input bit moves every output bit.
std::uint64_t mix(std::uint64_t bits) {
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EB;
  return bits ^ (bits >> 31);
}

}  // namespace

void RandomGenerator::seed(double number) {
  // Equal numbers are equal keys: -0 and +0 share one bit pattern here.
  const double key = number == 0.0 ? 0.0 : number;
  // The hashed number enters the state, which is stirred after it so that the same number seeded
  // twice in a row does not cancel out.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &key, sizeof bits);  // std::bit_cast, which not every standard library has
  state_ = mix(state_ ^ mix(bits + kGoldenGamma));
}

float RandomGenerator::next_value() {
  state_ += kGoldenGamma;
  const auto top_bits = static_cast<std::uint32_t>(mix(state_) >> 40);
  return static_cast<float>(top_bits) * 0x1p-24F;
}

}  // namespace vesk
