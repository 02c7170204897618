#pragma once
// The machine's local time of day, as the players' backends give it to the programs.

#include "display/platform.h"

namespace vesk {

// Now, in the local time zone, to the hundredth of a second.
TimeOfDay local_time_of_day();

}  // namespace vesk
