/*
 * Decides when a redraw is due; due only answers, and presented must follow each redraw to restart
 * the interval and clear the stale mark.
 */
#include "display/refresh_throttle.h"

#include <algorithm>

namespace vesk {

RefreshThrottle::RefreshThrottle(double refresh_interval_ms) {
  set_refresh_interval(refresh_interval_ms);
}

void RefreshThrottle::set_refresh_interval(double refresh_interval_ms) {
  interval_ms_ = std::clamp(refresh_interval_ms, 1000.0 / 240.0, 1000.0 / 60.0);
}

// An invalidated window skips the picture comparison but still waits out the interval, except
// before the first presentation.
bool RefreshThrottle::due(double now_ms, std::uint64_t picture) const {
  if (!stale_ && picture == last_picture_) {
    return false;
  }
  return !last_presented_ms_ || now_ms - *last_presented_ms_ >= interval_ms_;
}

void RefreshThrottle::presented(double now_ms, std::uint64_t picture) {
  last_presented_ms_ = now_ms;
  last_picture_ = picture;
  stale_ = false;
}

}  // namespace vesk
