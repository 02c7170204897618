#pragma once
// For runs over real loopback TCP: a port clock on the steady clock, and (from
// port_reservation.h) ports held for the test's listeners.

#include <chrono>
#include <thread>

#include "display/link_port.h"
#include "tests/support/port_reservation.h"

namespace vesk::testing {

// Milliseconds since it was made; a pause sleeps one millisecond.
inline PortClock steady_port_clock() {
  const auto start = std::chrono::steady_clock::now();
  return PortClock{
      [start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }};
}

}  // namespace vesk::testing
