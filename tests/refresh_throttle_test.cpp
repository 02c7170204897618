#include "display/refresh_throttle.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

constexpr double kSixtyHertzMs = 1000.0 / 60.0;

TEST(RefreshThrottle, ShowsTheFirstPictureAtOnce) {
  // Given a new throttle
  const RefreshThrottle throttle(kSixtyHertzMs);

  // Then the first picture is due straight away
  EXPECT_TRUE(throttle.due(0.0, 1));
}

TEST(RefreshThrottle, DoesNotRedrawAnUnchangedPicture) {
  // Given a picture just shown
  RefreshThrottle throttle(kSixtyHertzMs);
  throttle.presented(100.0, 5);

  // Then, however long nothing changes, nothing is redrawn
  EXPECT_FALSE(throttle.due(117.0, 5));
  EXPECT_FALSE(throttle.due(10000.0, 5));
}

TEST(RefreshThrottle, ShowsAChangeAtMostOncePerRefreshAndWithinTwentyMilliseconds) {
  // Given a picture shown at 100 ms
  RefreshThrottle throttle(kSixtyHertzMs);
  throttle.presented(100.0, 5);

  // When the program draws again at once, the redraw waits for the next refresh
  EXPECT_FALSE(throttle.due(101.0, 6));
  EXPECT_FALSE(throttle.due(116.0, 6));
  // And comes no later than the display's refresh period after the last one
  EXPECT_TRUE(throttle.due(100.0 + kSixtyHertzMs, 6));
  EXPECT_LT(throttle.interval_ms(), 20.0);
}

TEST(RefreshThrottle, RedrawsALostWindowEvenIfThePictureIsTheSame) {
  // Given a picture shown long ago
  RefreshThrottle throttle(kSixtyHertzMs);
  throttle.presented(100.0, 5);

  // When the window is exposed or resized
  throttle.invalidate();

  // Then the same picture is due again, and only once
  EXPECT_TRUE(throttle.due(200.0, 5));
  throttle.presented(200.0, 5);
  EXPECT_FALSE(throttle.due(300.0, 5));
}

TEST(RefreshThrottle, ExposuresInARowStillRedrawAtMostOncePerRefresh) {
  // Given a picture just shown
  RefreshThrottle throttle(kSixtyHertzMs);
  throttle.presented(100.0, 5);

  // When the window is exposed again and again, as while it is dragged larger
  throttle.invalidate();

  // Then the redraw still waits for the next refresh
  EXPECT_FALSE(throttle.due(105.0, 5));
  EXPECT_TRUE(throttle.due(100.0 + kSixtyHertzMs, 5));
}

TEST(RefreshThrottle, KeepsItsPeriodBetweenSixtyAndTwoHundredFortyHertz) {
  EXPECT_DOUBLE_EQ(RefreshThrottle(1000.0 / 30.0).interval_ms(), kSixtyHertzMs);
  EXPECT_DOUBLE_EQ(RefreshThrottle(1000.0 / 144.0).interval_ms(), 1000.0 / 144.0);
  EXPECT_DOUBLE_EQ(RefreshThrottle(0.5).interval_ms(), 1000.0 / 240.0);
  RefreshThrottle moved(kSixtyHertzMs);
  moved.set_refresh_interval(1000.0 / 120.0);
  EXPECT_DOUBLE_EQ(moved.interval_ms(), 1000.0 / 120.0);
}

}  // namespace
}  // namespace vesk
