/*
 * A token bucket holding up to one second's bytes: allowance() says how much may be taken, and
 * pause_after() charges it and returns the wait.
 */
#include "meet/relay_rate.h"

#include <algorithm>
#include <cmath>

namespace vesk::meet {

RelayRate::RelayRate(std::size_t bytes_per_second)
    : bytes_per_ms_(static_cast<double>(std::max<std::size_t>(bytes_per_second, 1)) / 1000.0),
      burst_bytes_(static_cast<double>(std::max<std::size_t>(bytes_per_second, 1))),
      low_bytes_(std::max(1.0, std::floor(burst_bytes_ / 10.0))),
      tokens_(burst_bytes_) {}

void RelayRate::refill(std::int64_t now_ms) {
  if (started_) {
    const double elapsed_ms = static_cast<double>(std::max<std::int64_t>(now_ms - last_ms_, 0));
    tokens_ = std::min(tokens_ + elapsed_ms * bytes_per_ms_, burst_bytes_);
  }
  started_ = true;
  last_ms_ = now_ms;
}

std::size_t RelayRate::allowance(std::int64_t now_ms) {
  refill(now_ms);
  return static_cast<std::size_t>(std::max(1.0, std::floor(tokens_)));
}

std::int64_t RelayRate::pause_after(std::size_t bytes, std::int64_t now_ms) {
  refill(now_ms);
  tokens_ -= static_cast<double>(bytes);
  if (tokens_ >= low_bytes_) {
    return 0;
  }
  // At 1,000,000 bytes a second the low mark is 100,000; spending a full bucket leaves 0, so the
  // pause is 100,000 / 1000 = 100 ms.
  return static_cast<std::int64_t>(std::ceil((low_bytes_ - tokens_) / bytes_per_ms_));
}

}  // namespace vesk::meet
