#pragma once

#include <string>

#include "display/platform.h"

namespace vesk {

// "hh:mm:ss"; hundredths of 50 or more round the seconds up, carrying into minutes and hours.
std::string clock_text(const TimeOfDay& time);

}  // namespace vesk
