#include "meet/relay_rate.h"

#include <algorithm>
#include <cmath>

namespace vesk::meet {

RelayRate::RelayRate(std::size_t bytes_per_second)
    : bytes_per_ms_(static_cast<double>(std::max<std::size_t>(bytes_per_second, 1)) / 1000.0),
      burst_bytes_(std::max<std::size_t>(bytes_per_second, 1)),
      tokens_(static_cast<double>(burst_bytes_)) {}

std::int64_t RelayRate::pause_after(std::size_t bytes, std::int64_t now_ms) {
  if (started_) {
    const double refill =
        static_cast<double>(std::max<std::int64_t>(now_ms - last_ms_, 0)) * bytes_per_ms_;
    tokens_ = std::min(tokens_ + refill, static_cast<double>(burst_bytes_));
  }
  started_ = true;
  last_ms_ = now_ms;
  tokens_ -= static_cast<double>(bytes);
  if (tokens_ >= 0) {
    return 0;
  }
  return static_cast<std::int64_t>(std::ceil(-tokens_ / bytes_per_ms_));
}

}  // namespace vesk::meet
