#pragma once
// The port's input queue: what arrived for the program, readable one byte every 33⅓ ms
// (10 bits at 300 bit/s) by the clock, however fast the device delivered it. Holds 4 KiB;
// more is error 69, never a silent drop. A carrier drop is kept as a mark: the bytes before it
// stay readable, nothing after it is ever handed out.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace vesk {

class InputQueue {
 public:
  static constexpr std::size_t kCapacity = 4096;
  static constexpr double kByteMs = 1000.0 * 10.0 / 300.0;

  // Bytes off the line at `now_ms`: the first is readable one byte time after it began to
  // arrive (or after the byte before it), each next one a byte time later. Throws
  // ProgramError 69 past the capacity.
  void receive(std::string_view bytes, double now_ms);
  // The carrier dropped: every byte received so far stays readable, later ones are refused.
  void mark_carrier_drop();

  std::size_t waiting(double now_ms) const;
  std::string take(std::size_t count, double now_ms);

  bool carrier_dropped() const { return dropped_; }
  // The drop mark is set and nothing before it is left.
  bool line_lost() const { return dropped_ && bytes_.empty(); }
  // Bytes held, readable or not yet.
  std::size_t held() const { return bytes_.size(); }
  // Room left before error 69.
  std::size_t room() const { return kCapacity - bytes_.size(); }
  // When the line is free for the next byte: the release time of the last one received.
  double line_free_at_ms() const { return line_free_at_ms_; }

 private:
  struct Byte {
    char value;
    double readable_at_ms;
  };
  std::deque<Byte> bytes_;
  double line_free_at_ms_ = 0;
  bool dropped_ = false;
};

}  // namespace vesk
