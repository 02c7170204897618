#pragma once
// Modem-control lines played by a test: levels it sets, a read that can fail as for a device
// that has gone, and a hook that changes the lines by the count of reads or by the clock.

#include <functional>
#include <optional>

#include "link/transport/modem_lines.h"

namespace vesk {

struct FakeLineState {
  ModemLineLevels levels{true, true, false};
  bool readable = true;
  bool dtr_rts = false;
  int reads = 0;
  // Runs before each read, to change the lines by the count of reads or by the clock.
  std::function<void(FakeLineState&)> on_read;
};

class FakeModemLines : public ModemLines {
 public:
  explicit FakeModemLines(FakeLineState& state) : state_(state) {}
  bool present() const override { return true; }
  std::optional<ModemLineLevels> read() override {
    ++state_.reads;
    if (state_.on_read) {
      state_.on_read(state_);
    }
    if (!state_.readable) {
      return std::nullopt;
    }
    return state_.levels;
  }
  void set_dtr_rts(bool raised) override { state_.dtr_rts = raised; }

 private:
  FakeLineState& state_;
};

}  // namespace vesk
