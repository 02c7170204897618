/*
 * Counts durations in a fixed set of buckets, one per microsecond at first and then 128 per
 * doubling. The bucket vector is either empty or of full size, which merge() and percentile_ms()
 * rely on when they index it.
 */
#include "bench/meet_load/latency_histogram.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "bench/meet_load/sparse_counts.h"

namespace vesk::meet_load {
namespace {

constexpr std::uint64_t kExact = 256;
constexpr int kStepsPerDoubling = 128;
// Enough doublings for a day in microseconds.
constexpr std::size_t kBuckets = kExact + 32 * kStepsPerDoubling;

// For 1000, top is 9 and shift 2; 1000 >> 2 is 250, so step is 122 and the index 256 + 128 + 122 =
// 506. That bucket holds 1000 to 1003, and bucket_value() gives 1002 for it. Values beyond the
// table land in the last bucket.
std::size_t bucket_of(std::uint64_t value) {
  if (value < kExact) {
    return static_cast<std::size_t>(value);
  }
  const int top = static_cast<int>(std::bit_width(value)) - 1;  // 8 or more
  const int shift = top - 7;
  const std::uint64_t step = (value >> shift) - kStepsPerDoubling;
  const std::size_t index = kExact + static_cast<std::size_t>(top - 8) * kStepsPerDoubling + step;
  return std::min(index, kBuckets - 1);
}

// The middle of a bucket's values.
double bucket_value(std::size_t index) {
  if (index < kExact) {
    return static_cast<double>(index);
  }
  const std::size_t above = index - kExact;
  const int shift = static_cast<int>(above / kStepsPerDoubling) + 1;
  const std::uint64_t step = above % kStepsPerDoubling + kStepsPerDoubling;
  const auto low = static_cast<double>(step << shift);
  return low + std::ldexp(1.0, shift) / 2;
}

}  // namespace

void LatencyHistogram::add(std::uint64_t microseconds) {
  if (buckets_.empty()) {
    buckets_.resize(kBuckets);
  }
  ++buckets_[bucket_of(microseconds)];
  ++count_;
}

void LatencyHistogram::merge(const LatencyHistogram& other) {
  // An empty histogram may have no buckets to read.
  if (other.count_ == 0) {
    return;
  }
  if (buckets_.empty()) {
    buckets_.resize(kBuckets);
  }
  for (std::size_t index = 0; index < kBuckets; ++index) {
    buckets_[index] += other.buckets_[index];
  }
  count_ += other.count_;
}

double LatencyHistogram::percentile_ms(double fraction) const {
  if (count_ == 0) {
    return 0;
  }
  // For 0.99 of 250 samples the rank is 248; a fraction of 0 still asks for the first sample.
  const auto rank = std::max<std::uint64_t>(
      1, static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(count_))));
  std::uint64_t seen = 0;
  for (std::size_t index = 0; index < kBuckets; ++index) {
    seen += buckets_[index];
    if (seen >= rank) {
      return bucket_value(index) / 1000.0;
    }
  }
  return bucket_value(kBuckets - 1) / 1000.0;
}

std::string LatencyHistogram::text() const {
  return sparse_text(buckets_);
}

bool LatencyHistogram::parse(const std::string& text) {
  *this = LatencyHistogram();
  if (!add_sparse(text, kBuckets, buckets_)) {
    return false;
  }
  // Brings the vector to full size for the methods that index it; count_ is then summed from the
  // buckets.
  if (!buckets_.empty()) {
    buckets_.resize(kBuckets);
  }
  for (const std::uint64_t count : buckets_) {
    count_ += count;
  }
  return true;
}

}  // namespace vesk::meet_load
