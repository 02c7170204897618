#pragma once
// What the service allows, each with its default. Every time is in milliseconds so that tests
// can shorten it.

#include <cstddef>
#include <cstdint>

#include "meet/number_scan_guard.h"

namespace vesk::meet {

struct Limits {
  // Connections open at once, in all and from one address (see client_address.h).
  int max_connections = 2000;
  int max_connections_per_address = 16;
  // Answerers registered and not yet in a call.
  int max_waiting = 1000;
  // The longest request line (with its line end) or first WebSocket message.
  std::size_t max_request_bytes = 128;
  // The longest WebSocket message in a call.
  std::size_t max_message_bytes = 1024;
  // Bytes relayed from one connection per second; the rest waits.
  std::size_t relay_bytes_per_second = 4096;
  // A connection that has not completed its request (or, over HTTP, its next request) by then
  // is closed.
  std::int64_t request_timeout_ms = 10'000;
  // An answerer waiting longer for a caller is closed; it may register again.
  std::int64_t max_wait_ms = 3'600'000;
  // How long a refused or ended connection may take to read what its client still sends
  // before it is closed, so that the client reads the refusal rather than a reset.
  std::int64_t linger_ms = 2000;
  ScanLimits scan;
};

}  // namespace vesk::meet
