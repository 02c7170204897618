#include "link/transport/input_queue.h"

#include <algorithm>

#include "display/errors.h"

namespace vesk {

void InputQueue::receive(std::string_view bytes, double now_ms) {
  if (dropped_) {
    return;  // after the drop nothing is taken for the program
  }
  for (char value : bytes) {
    if (bytes_.size() >= kCapacity) {
      throw ProgramError(kBufferOverflow, "LINK INPUT QUEUE OVERFLOW");
    }
    // A byte is whole only once its ten bits have crossed the line.
    line_free_at_ms_ = std::max(now_ms, line_free_at_ms_) + kByteMs;
    bytes_.push_back(Byte{value, line_free_at_ms_});
  }
}

void InputQueue::mark_carrier_drop() {
  dropped_ = true;
}

std::size_t InputQueue::waiting(double now_ms) const {
  // Release times never fall along the queue.
  const auto first_later =
      std::partition_point(bytes_.begin(), bytes_.end(),
                           [now_ms](const Byte& byte) { return byte.readable_at_ms <= now_ms; });
  return static_cast<std::size_t>(first_later - bytes_.begin());
}

std::string InputQueue::take(std::size_t count, double now_ms) {
  std::string taken;
  while (taken.size() < count && !bytes_.empty() && bytes_.front().readable_at_ms <= now_ms) {
    taken += bytes_.front().value;
    bytes_.pop_front();
  }
  return taken;
}

}  // namespace vesk
