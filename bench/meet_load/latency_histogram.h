#pragma once
// Round trips in microseconds, counted in buckets exact below 256 µs and within 1 % above, so
// that a million of them from several processes merge and travel through a pipe as a short
// line.

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::meet_load {

class LatencyHistogram {
 public:
  void add(std::uint64_t microseconds);
  void merge(const LatencyHistogram& other);
  std::uint64_t count() const { return count_; }
  // The value below which `fraction` of the samples lie (nearest rank), in milliseconds.
  double percentile_ms(double fraction) const;

  // "index:count,index:count,..." of the buckets in use; parse() reads it back.
  std::string text() const;
  bool parse(const std::string& text);

 private:
  std::vector<std::uint64_t> buckets_;
  std::uint64_t count_ = 0;
};

}  // namespace vesk::meet_load
