#include "display/clock_text.h"

#include <cstdio>

namespace vesk {

std::string clock_text(const TimeOfDay& time) {
  int total = (time.hours * 60 + time.minutes) * 60 + time.seconds;
  if (time.hundredths >= 50) {
    ++total;
  }
  total %= 24 * 60 * 60;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", total / 3600, total / 60 % 60, total % 60);
  return text;
}

}  // namespace vesk
