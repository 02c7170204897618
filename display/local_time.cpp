/*
 * Splits the real-time clock into local hours, minutes and seconds, and cuts its nanoseconds down
 * to hundredths.
 */
#include "display/local_time.h"

#include <time.h>

namespace vesk {

TimeOfDay local_time_of_day() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace vesk
