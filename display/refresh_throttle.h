#pragma once
// When to redraw the window: soon after anything changes, at most once per display refresh,
// and not at all while nothing changes (an idle program then costs next to nothing).

#include <cstdint>
#include <optional>

namespace vesk {

class RefreshThrottle {
 public:
  // The display's refresh period; clamped to 240..60 Hz, so a change is never shown later
  // than about 17 ms after the program's next poll.
  explicit RefreshThrottle(double refresh_interval_ms);
  // The window moved to a display with another refresh rate.
  void set_refresh_interval(double refresh_interval_ms);

  // `picture` identifies what would be shown (it changes whenever the picture would).
  bool due(double now_ms, std::uint64_t picture) const;
  void presented(double now_ms, std::uint64_t picture);
  // The window lost its contents (exposed, resized): redraw even if the picture is the same.
  void invalidate() { stale_ = true; }
  double interval_ms() const { return interval_ms_; }

 private:
  double interval_ms_ = 1000.0 / 60.0;
  std::optional<double> last_presented_ms_;
  std::uint64_t last_picture_ = 0;
  bool stale_ = true;
};

}  // namespace vesk
