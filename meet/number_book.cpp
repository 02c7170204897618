#include "meet/number_book.h"

#include <cstdio>
#include <random>
#include <utility>

namespace vesk::meet {
namespace {

constexpr std::uint32_t kNumbers = 1'000'000;
// Tries before giving up; with the waiting limit far below a million numbers, a hundred taken
// numbers in a row never happens in practice.
constexpr int kDrawAttempts = 100;

std::uint32_t draw_from_system() {
  static std::random_device source;
  return source();
}

}  // namespace

NumberBook::NumberBook() : NumberBook(draw_from_system) {}

NumberBook::NumberBook(Draw draw) : draw_(std::move(draw)) {}

std::optional<std::string> NumberBook::take(std::uint64_t owner) {
  // Rejection sampling keeps every number equally likely.
  constexpr std::uint32_t kUnbiasedBelow = 0xFFFFFFFFu - 0xFFFFFFFFu % kNumbers;
  for (int attempt = 0; attempt < kDrawAttempts; ++attempt) {
    const std::uint32_t value = draw_();
    if (value >= kUnbiasedBelow) {
      continue;
    }
    char digits[8] = {};
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(value % kNumbers));
    if (owners_.emplace(digits, owner).second) {
      return std::string(digits);
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> NumberBook::owner_of(const std::string& number) const {
  const auto found = owners_.find(number);
  if (found == owners_.end()) {
    return std::nullopt;
  }
  return found->second;
}

void NumberBook::release(const std::string& number) {
  owners_.erase(number);
}

}  // namespace vesk::meet
