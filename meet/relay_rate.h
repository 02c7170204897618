#pragma once
// The cap on the bytes relayed from one connection: a token bucket that fills at the allowed
// rate up to one second's worth. Excess is held back, never dropped: after a read that spent
// more than the bucket held, the next read waits until the bucket is no longer in debt, so
// that the sender meets TCP's flow control.

#include <cstddef>
#include <cstdint>

namespace vesk::meet {

class RelayRate {
 public:
  explicit RelayRate(std::size_t bytes_per_second);

  // The most bytes one read may take.
  std::size_t largest_read() const { return burst_bytes_; }
  // Notes `bytes` read at `now_ms`; returns how long to pause before the next read.
  std::int64_t pause_after(std::size_t bytes, std::int64_t now_ms);

 private:
  double bytes_per_ms_;
  std::size_t burst_bytes_;
  double tokens_;
  std::int64_t last_ms_ = 0;
  bool started_ = false;
};

}  // namespace vesk::meet
