#pragma once
// Number scanning: a caller that names unknown numbers one after another. Per address, the
// first few unknown numbers within a window are answered at once, each further one later by
// a growing delay, and at the limit the address may call no number at all for a while.
// Remembers at most a fixed number of addresses, forgetting the longest untouched first.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace vesk::meet {

struct ScanLimits {
  // Unknown numbers within the window answered without delay.
  int free_unknown = 3;
  // Unknown numbers within the window after which the address is locked out.
  int limit_unknown = 10;
  // The delay added for each unknown number past the free ones.
  std::int64_t delay_step_ms = 1000;
  std::int64_t window_ms = 600'000;
  std::int64_t lockout_ms = 600'000;
  std::size_t max_addresses = 10'000;
};

class NumberScanGuard {
 public:
  explicit NumberScanGuard(ScanLimits limits) : limits_(limits) {}

  // Whether `address` may call now, or is locked out.
  bool locked_out(const std::string& address, std::int64_t now_ms);
  // Notes an unknown number called from `address`; returns how long to wait before refusing
  // it. The call that reaches the limit starts the lock-out.
  std::int64_t note_unknown_number(const std::string& address, std::int64_t now_ms);

  std::size_t addresses() const { return entries_.size(); }

 private:
  struct Entry {
    std::int64_t window_start_ms = 0;
    int unknown = 0;
    std::int64_t locked_until_ms = 0;
    std::list<std::string>::iterator in_order;
  };

  Entry& touch(const std::string& address);

  ScanLimits limits_;
  std::unordered_map<std::string, Entry> entries_;
  // Least recently touched first.
  std::list<std::string> order_;
};

}  // namespace vesk::meet
