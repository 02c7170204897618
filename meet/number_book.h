#pragma once
// The numbers of the answerers that are connected: six random digits each, never two live
// answerers with one number, and a number free again once its answerer has gone.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace vesk::meet {

class NumberBook {
 public:
  // Draws a random 32-bit value; the default asks the system's random source every time, so
  // that nobody can work out the next number from the ones they were given.
  using Draw = std::function<std::uint32_t()>;

  NumberBook();
  explicit NumberBook(Draw draw);

  // A fresh number for `owner`, or nothing when no free number turned up (the book is nearly
  // full, which the limit on waiting answerers keeps from happening).
  std::optional<std::string> take(std::uint64_t owner);
  // The owner of `number`, if it is taken.
  std::optional<std::uint64_t> owner_of(const std::string& number) const;
  void release(const std::string& number);
  std::size_t size() const { return owners_.size(); }

 private:
  Draw draw_;
  std::unordered_map<std::string, std::uint64_t> owners_;
};

}  // namespace vesk::meet
