#pragma once
// The cap on the bytes relayed from one connection: a token bucket that fills at the allowed
// rate up to one second's worth. Excess is held back, never dropped: a read takes no more than
// the bucket holds, and once it runs low the next read waits until a tenth of a second's worth
// has come back, so that the sender meets TCP's flow control.

#include <cstddef>
#include <cstdint>

namespace vesk::meet {

class RelayRate {
 public:
  explicit RelayRate(std::size_t bytes_per_second);

  // The most bytes a read at `now_ms` may take (at least one).
  std::size_t allowance(std::int64_t now_ms);
  // Notes `bytes` read at `now_ms`; returns how long to pause before the next read.
  std::int64_t pause_after(std::size_t bytes, std::int64_t now_ms);

 private:
  void refill(std::int64_t now_ms);

  double bytes_per_ms_;
  double burst_bytes_;
  double low_bytes_;
  double tokens_;
  std::int64_t last_ms_ = 0;
  bool started_ = false;
};

}  // namespace vesk::meet
