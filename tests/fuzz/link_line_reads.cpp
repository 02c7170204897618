// The item and line reads of the two-player program over a port that receives the fuzz bytes
// and then hangs up. Input: one control byte, then the bytes from the other side. Bits 0..4 of
// the control byte choose, read by read in turn, a line read (1) or an item read (0); bits 5..7
// how many bytes reach the port at each pump (1, 2, 4 … 128), so reads also wait between them.
//
// Always: every read ends; an item or line keeps at most 255 characters and never its end
// mark; once every byte is read the reads end with LineLost; every byte sent is taken, in
// order, none dropped.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "display/headless/headless_platform.h"
#include "display/link_port.h"
#include "display/machine.h"
#include "link/link_line.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The other side: its bytes arrive a few at a time, one batch per pump, and after the last
// the carrier drops.
class HangingUpPort : public vesk::LinkPort {
 public:
  HangingUpPort(std::string bytes, std::size_t per_pump)
      : bytes_(std::move(bytes)), per_pump_(per_pump) {}

  void service() override { arrived_ = std::min(bytes_.size(), arrived_ + per_pump_); }
  void write(std::string_view /*bytes*/) override {}
  std::size_t waiting() override { return arrived_ - taken_; }
  std::string take(std::size_t count) override {
    const std::size_t length = std::min(count, waiting());
    std::string taken = bytes_.substr(taken_, length);
    taken_ += length;
    return taken;
  }
  bool carrier_dropped() override { return arrived_ == bytes_.size(); }
  bool line_lost() override { return carrier_dropped() && taken_ == bytes_.size(); }
  vesk::CallDirection call_direction() const override { return vesk::CallDirection::dialled; }
  bool escape_needs_guard_time() const override { return false; }
  std::string_view status() const override { return {}; }
  void close() override {}

 private:
  std::string bytes_;
  std::size_t per_pump_;
  std::size_t arrived_ = 0;
  std::size_t taken_ = 0;
};

std::size_t count_of(std::string_view bytes, std::string_view marks) {
  return static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [&](char byte) {
    return marks.find(byte) != std::string_view::npos;
  }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::uint8_t control = data[0];
  const std::string_view bytes = vesk::fuzzing::input_text(data + 1, size - 1);
  const std::size_t per_pump = std::size_t{1} << (control >> 5);

  vesk::HeadlessPlatform platform;
  vesk::Machine machine{platform};
  platform.attach_link_port(1, std::make_unique<HangingUpPort>(std::string(bytes), per_pump));
  vesk::LinkLine line(machine, platform.open_link_port(1));

  // A batch arrives at every pump, and each wait pumps at least once a millisecond.
  platform.set_time_limit(static_cast<double>(bytes.size()) + 100.0);
  // A line read ends only at a CR, an item read also at a comma: no more reads than marks.
  const std::size_t most_reads = count_of(bytes, ",\r");
  std::size_t reads = 0;
  try {
    for (;; ++reads) {
      VESK_FUZZ_CHECK(reads <= most_reads);
      if ((control >> (reads % 5) & 1U) != 0) {
        const std::string text = line.read_line();
        VESK_FUZZ_CHECK(text.size() <= vesk::kItemLength);
        VESK_FUZZ_CHECK(text.find(vesk::kCarriageReturn) == std::string::npos);
      } else {
        const std::string item = line.read_item();
        VESK_FUZZ_CHECK(item.size() <= vesk::kItemLength);
        VESK_FUZZ_CHECK(item.find_first_of(",\r\n") == std::string::npos);
        VESK_FUZZ_CHECK(item.empty() || item.front() != ' ');
      }
    }
  } catch (const vesk::LineLost&) {
  } catch (const vesk::TimeLimitReached&) {
    VESK_FUZZ_CHECK(false && "a read waited past the last byte");
  }
  VESK_FUZZ_CHECK(platform.bytes_taken() == bytes);
  VESK_FUZZ_CHECK(line.port().line_lost());
  return 0;
}
