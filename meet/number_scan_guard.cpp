/*
 * Counts unknown numbers per address in a window that starts with the first one, and turns the
 * count into a delay or a lock-out. entries_ and order_ hold the same addresses, and touch() keeps
 * them in step.
 */
#include "meet/number_scan_guard.h"

#include <iterator>

namespace vesk::meet {

bool NumberScanGuard::locked_out(const std::string& address, std::int64_t now_ms) {
  const auto found = entries_.find(address);
  return found != entries_.end() && now_ms < found->second.locked_until_ms;
}

std::int64_t NumberScanGuard::note_unknown_number(const std::string& address, std::int64_t now_ms) {
  Entry& entry = touch(address);
  if (entry.unknown == 0 || now_ms - entry.window_start_ms >= limits_.window_ms) {
    entry.window_start_ms = now_ms;
    entry.unknown = 0;
  }
  ++entry.unknown;
  if (entry.unknown >= limits_.limit_unknown) {
    entry.locked_until_ms = now_ms + limits_.lockout_ms;
    // The lock-out begins a fresh window once it is over.
    entry.unknown = 0;
    return 0;
  }
  // With the defaults, the third unknown number gives 0, the fourth 1000 ms and the ninth 6000 ms;
  // the tenth locks out above.
  const int past_free = entry.unknown - limits_.free_unknown;
  return past_free > 0 ? past_free * limits_.delay_step_ms : 0;
}

NumberScanGuard::Entry& NumberScanGuard::touch(const std::string& address) {
  auto found = entries_.find(address);
  if (found != entries_.end()) {
    // splice moves the node without invalidating the stored iterator.
    order_.splice(order_.end(), order_, found->second.in_order);
    return found->second;
  }
  if (entries_.size() >= limits_.max_addresses && !order_.empty()) {
    entries_.erase(order_.front());
    order_.pop_front();
  }
  order_.push_back(address);
  Entry& entry = entries_[address];
  entry.in_order = std::prev(order_.end());
  return entry;
}

}  // namespace vesk::meet
