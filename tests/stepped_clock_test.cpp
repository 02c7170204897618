/*
 * Checks that the clock's time depends only on how often it has been read, and that milliseconds
 * too few for a hundredth are kept, not lost.
 */
#include "display/stepped_clock.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

bool same_time(const TimeOfDay& a, const TimeOfDay& b) {
  return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds &&
         a.hundredths == b.hundredths;
}

// Each read is one millisecond after the one before, from the start on; nothing else moves it.
TEST(SteppedClock, MovesOnOneStepPerRead) {
  SteppedClock clock({10, 35, 27, 0});
  // Reads 1 to 9 are 1 to 9 ms past the start, still under one hundredth; the tenth read shows it.
  for (int read = 1; read <= 9; ++read) {
    EXPECT_TRUE(same_time(clock.next_read(), {10, 35, 27, 0})) << "read " << read;
  }
  EXPECT_TRUE(same_time(clock.next_read(), {10, 35, 27, 1}));
  for (int read = 11; read < 1000; ++read) {
    clock.next_read();
  }
  EXPECT_TRUE(same_time(clock.next_read(), {10, 35, 28, 0}));
}

TEST(SteppedClock, CarriesIntoMinutesHoursAndTheNextDay) {
  // The tenth read adds the hundredth that carries through seconds, minutes and hours at once.
  SteppedClock minute({10, 59, 59, 99});
  for (int read = 1; read < 10; ++read) {
    minute.next_read();
  }
  EXPECT_TRUE(same_time(minute.next_read(), {11, 0, 0, 0}));
  SteppedClock midnight({23, 59, 59, 99});
  for (int read = 1; read < 10; ++read) {
    midnight.next_read();
  }
  EXPECT_TRUE(same_time(midnight.next_read(), {0, 0, 0, 0}));
}

}  // namespace
}  // namespace vesk
