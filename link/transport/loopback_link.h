#pragma once
// Two link ports joined back to back, for two programs in one process (each on its own
// thread, with its own clock): what one writes, the other receives at the line's pace.
// Closing either end drops the other's carrier.

#include <memory>
#include <utility>

#include "display/link_port.h"

namespace vesk {

// The first end dialled, the second answered.
std::pair<std::unique_ptr<LinkPort>, std::unique_ptr<LinkPort>> make_loopback_pair(
    PortClock first_clock, PortClock second_clock);

}  // namespace vesk
