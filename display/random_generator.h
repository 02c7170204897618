#pragma once
// The seedable generator behind the computer's choices: the minimal-standard Lehmer generator
// (multiplier 48271), giving single-precision values in [0, 1) from its top 24 bits.

#include <random>

namespace vesk {

class RandomGenerator {
 public:
  // The same number always gives the same following sequence; any value, negative too.
  void seed(double number);
  float next_value();

 private:
  std::minstd_rand engine_{1};
};

}  // namespace vesk
