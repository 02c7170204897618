#include "display/clock_text.h"

namespace vesk {

std::string clock_text(const TimeOfDay& time) {
  int total = (time.hours * 60 + time.minutes) * 60 + time.seconds;
  if (time.hundredths >= 50) {
    ++total;
  }
  total %= 24 * 60 * 60;
  // Written digit by digit: wait loops read the clock thousands of times a second.
  const int fields[] = {total / 3600, total / 60 % 60, total % 60};
  std::string text = "00:00:00";
  for (std::size_t field = 0; field < 3; ++field) {
    text[field * 3] = static_cast<char>('0' + fields[field] / 10);
    text[field * 3 + 1] = static_cast<char>('0' + fields[field] % 10);
  }
  return text;
}

}  // namespace vesk
