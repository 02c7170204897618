// The built-in modem on the in-memory network, driven from both ends at once. Input: steps, each
// one byte (its kind in bits 0..2, its count in bits 3..7) and the bytes it carries:
//   0  the program writes the next count + 1 bytes (one at a time, as a slow program would)
//   1  the far end of the call sends the next count + 1 bytes
//   2  it sends the next byte (count + 1) × 64 times
//   3  the clock moves on by one of 32 steps, from 0 to two minutes
//   4  the program takes count × 8 bytes of the modem's output, or with count 0 all of it
//   5  a caller calls the modem's listening port
//   6  the far end hangs up
//   7  the far end takes only count × 16 bytes more for now (count 31: any number)
// The modem is serviced after every step. "The far end" is the one in the call, else the one
// that came last. Hosts "peer", "127.0.0.1" and "::1" answer, "busy" refuses, "silent" never
// answers; any other name is not found.
//
// Always: the network's bytes are never commands (with the far end still there, no step but the
// program's keeps or ends a call or stops the listening), and none of the modem's words reach
// the network; the output the program has not taken holds at most the output limit of the
// network's bytes besides the modem's own words; a carrier drop comes only after the far end
// hung up, after everything it sent, exactly once per such call and never for the program's own
// hang-up.

#include "link/transport/built_in_modem.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tests/support/memory_network.h"

namespace {

constexpr int kListenPort = 6401;
constexpr std::size_t kBlockBytes = 64;
// The most of its own words the modem adds for each byte the program writes ("NO CARRIER" for a
// byte that ends a dial, echo and answers for command lines) and at each service (rings, the
// result of a call placed or answered, "NO CARRIER").
constexpr std::size_t kWordsPerProgramByte = 15;
constexpr std::size_t kWordsPerService = 64;

constexpr std::array<double, 32> kClockStepsMs = {
    0,    0.25,  0.5,   1,     2,     5,      10,    33,    50,    100,   200,
    333,  500,   999,   999.5, 1000,  1000.5, 1001,  1500,  2000,  2999,  3000,
    5000, 10000, 15000, 29000, 29999, 30000,  30001, 45000, 60000, 120000};

enum class Step : std::uint8_t {
  program_writes,
  far_end_sends,
  far_end_sends_block,
  clock_moves,
  program_takes,
  caller_calls,
  far_end_hangs_up,
  far_end_window,
};

bool is_subsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char value : part) {
    at = whole.find(value, at);
    if (at == std::string_view::npos) {
      return false;
    }
    ++at;
  }
  return true;
}

// One far end: a caller, or a host the modem dialled.
struct FarEnd {
  std::shared_ptr<vesk::MemoryPeer> peer;
  bool hung_up = false;
  // Sent while both ends were open.
  std::string sent;
  std::string received;
  // How much of the modem's output the program had taken when this far end appeared.
  std::size_t taken_before = 0;
  bool dialled = false;
};

class Harness {
 public:
  Harness() {
    network_.set_host("peer", vesk::HostAnswer::answers);
    network_.set_host("127.0.0.1", vesk::HostAnswer::answers);
    network_.set_host("::1", vesk::HostAnswer::answers);
    network_.set_host("busy", vesk::HostAnswer::refuses);
    network_.set_host("silent", vesk::HostAnswer::never_answers);
  }

  void run(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
      const auto step = static_cast<Step>(data[at] & 7);
      const std::size_t count = data[at] >> 3;
      ++at;
      switch (step) {
        case Step::program_writes: {
          const std::size_t length = std::min(count + 1, size - at);
          for (std::size_t index = 0; index < length; ++index) {
            program_writes(static_cast<char>(data[at + index]));
          }
          at += length;
          break;
        }
        case Step::far_end_sends: {
          const std::size_t length = std::min(count + 1, size - at);
          far_end_sends(vesk::fuzzing::input_text(data + at, length));
          at += length;
          break;
        }
        case Step::far_end_sends_block:
          if (at < size) {
            far_end_sends(std::string((count + 1) * kBlockBytes, static_cast<char>(data[at++])));
          }
          break;
        case Step::clock_moves:
          now_ms_ += kClockStepsMs[count];
          break;
        case Step::program_takes:
          if (count == 0) {
            take_everything();
          } else {
            take(count * 8);
          }
          break;
        case Step::caller_calls:
          caller_calls();
          break;
        case Step::far_end_hangs_up:
          if (FarEnd* end = far_end()) {
            end->peer->hang_up();
            end->hung_up = true;
          }
          break;
        case Step::far_end_window:
          if (FarEnd* end = far_end()) {
            end->peer->set_window(count == 31 ? std::numeric_limits<std::size_t>::max()
                                              : count * 16);
          }
          break;
      }
      service();
    }
    finish();
  }

 private:
  // What the modem shows before a step: whether it is in a call and listening, and which far
  // ends it still holds open.
  struct Snapshot {
    bool in_call = false;
    bool listening = false;
    std::vector<bool> open;
  };
  Snapshot snapshot() const {
    Snapshot state{modem_.in_call(), modem_.listening(), {}};
    for (const FarEnd& end : far_ends_) {
      state.open.push_back(!end.peer->modem_hung_up());
    }
    return state;
  }

  // The one in the call, else the last to appear.
  FarEnd* far_end() {
    if (in_call_with_ >= 0) {
      return &far_ends_[static_cast<std::size_t>(in_call_with_)];
    }
    return far_ends_.empty() ? nullptr : &far_ends_.back();
  }

  void program_writes(char value) {
    const Snapshot before = snapshot();
    const std::size_t calls_placed = network_.calls().size();
    modem_.write(std::string_view(&value, 1), now_ms_);
    program_written_ += value;
    ++written_since_emptied_;
    note_dialled_hosts(calls_placed);
    after_step(before, true);
  }

  void far_end_sends(std::string_view bytes) {
    FarEnd* end = far_end();
    if (end == nullptr || end->hung_up || end->peer->modem_hung_up()) {
      return;  // a closed end sends nothing
    }
    end->peer->send(bytes);
    end->sent += bytes;
  }

  void caller_calls() {
    const bool listening = modem_.listening();
    auto peer = network_.call_in(kListenPort);
    VESK_FUZZ_CHECK((peer != nullptr) == listening);
    if (peer) {
      far_ends_.push_back(FarEnd{std::move(peer), false, {}, {}, taken_.size(), false});
    }
  }

  // A step that is not the program's: only the network and the clock can act.
  void service() {
    const Snapshot before = snapshot();
    modem_.service(now_ms_);
    ++services_since_emptied_;
    after_step(before, false);
    if (before.listening && !modem_.listening()) {
      VESK_FUZZ_CHECK(modem_.in_call());  // only answering a call stops the listening
    }
    collect_received();
  }

  void note_dialled_hosts(std::size_t calls_before) {
    const auto& calls = network_.calls();
    for (std::size_t index = calls_before; index < calls.size(); ++index) {
      if (calls[index]->peer) {
        far_ends_.push_back(FarEnd{calls[index]->peer, false, {}, {}, taken_.size(), true});
        dialled_far_end_[calls[index].get()] = far_ends_.size() - 1;
      }
    }
  }

  // Follows the calls through one step, and the carrier drops it must give: one for a call
  // that ends while the program does nothing, none for the program's own hang-up, and where
  // a step may have been either (the program's byte met a far end already gone, or a caller
  // that had given up was answered), the output tells, once taken.
  void after_step(const Snapshot& before, bool programs_step) {
    const bool in_call = modem_.in_call();
    int lost = -1;
    if (before.in_call && !in_call) {
      const int ended = in_call_with_;
      in_call_with_ = -1;
      if (!programs_step) {
        // Whatever the far end sent, it cannot end the call for it.
        VESK_FUZZ_CHECK(far_ends_[static_cast<std::size_t>(ended)].hung_up);
        lost = ended;
      }
    } else if (!before.in_call && in_call) {
      call_began();
    }
    VESK_FUZZ_CHECK(network_.listening_on(kListenPort) == modem_.listening());
    if (lost >= 0) {
      carrier_losses_.push_back(lost);
    } else {
      std::vector<int> maybe_lost;
      for (std::size_t index = 0; index < before.open.size(); ++index) {
        if (before.open[index] && far_ends_[index].peer->modem_hung_up() &&
            far_ends_[index].hung_up) {
          maybe_lost.push_back(static_cast<int>(index));
        }
      }
      // One step holds at most one call's end.
      VESK_FUZZ_CHECK(maybe_lost.size() <= 1);
      if (!maybe_lost.empty()) {
        const std::size_t pending = carrier_losses_.size() - drops_taken_;
        carrier_losses_.push_back(maybe_lost.front());
        const std::size_t drops = take_everything();
        VESK_FUZZ_CHECK(drops == pending || drops == pending + 1);
        if (drops == pending) {
          carrier_losses_.pop_back();
        }
      }
    }
    check_output_bound();
  }

  void call_began() {
    VESK_FUZZ_CHECK(in_call_with_ < 0);
    std::size_t index = far_ends_.size();
    if (modem_.call_direction() == vesk::CallDirection::dialled) {
      VESK_FUZZ_CHECK(!network_.calls().empty());
      const vesk::PlacedCall* placed = network_.calls().back().get();
      VESK_FUZZ_CHECK(placed->answer == vesk::HostAnswer::answers && placed->known);
      index = dialled_far_end_.at(placed);
    } else {
      VESK_FUZZ_CHECK(modem_.call_direction() == vesk::CallDirection::answered);
      // The caller the modem let ring is the one caller it has not hung up on.
      int still_open = 0;
      for (std::size_t candidate = 0; candidate < far_ends_.size(); ++candidate) {
        if (!far_ends_[candidate].dialled && !far_ends_[candidate].peer->modem_hung_up()) {
          index = candidate;
          ++still_open;
        }
      }
      VESK_FUZZ_CHECK(still_open == 1);
    }
    in_call_with_ = static_cast<int>(index);
  }

  // Takes output up to `count` bytes, and a drop where the output stops at one. Returns the
  // drops taken.
  std::size_t take(std::size_t count) {
    std::size_t drops = 0;
    const std::string bytes = modem_.take_output(count);
    taken_ += bytes;
    if (modem_.output_before_drop() == 0) {
      while (modem_.take_drop()) {
        drop_taken();
        ++drops;
      }
    }
    return drops;
  }

  std::size_t take_everything() {
    std::size_t drops = 0;
    do {
      drops += take(modem_.output_before_drop());
    } while (modem_.output_before_drop() > 0);
    written_since_emptied_ = 0;
    services_since_emptied_ = 0;
    return drops;
  }

  void drop_taken() {
    VESK_FUZZ_CHECK(drops_taken_ < carrier_losses_.size());
    const FarEnd& end = far_ends_[static_cast<std::size_t>(carrier_losses_[drops_taken_])];
    ++drops_taken_;
    // Everything the far end sent came before the drop.
    VESK_FUZZ_CHECK(is_subsequence(end.sent, std::string_view(taken_).substr(end.taken_before)));
  }

  void collect_received() {
    for (FarEnd& end : far_ends_) {
      end.received += end.peer->take_received();
    }
  }

  void check_output_bound() {
    const std::size_t own_words =
        kWordsPerProgramByte * written_since_emptied_ + kWordsPerService * services_since_emptied_;
    VESK_FUZZ_CHECK(modem_.output_before_drop() <= vesk::kModemOutputLimit + own_words);
  }

  void finish() {
    take_everything();
    VESK_FUZZ_CHECK(drops_taken_ == carrier_losses_.size());
    collect_received();
    for (const FarEnd& end : far_ends_) {
      VESK_FUZZ_CHECK(is_subsequence(end.received, program_written_));
    }
  }

  vesk::MemoryNetwork network_;
  std::vector<std::string> reports_;
  vesk::BuiltInModem modem_{network_, kListenPort,
                            [this](const std::string& report) { reports_.push_back(report); }};
  double now_ms_ = 0;

  std::vector<FarEnd> far_ends_;
  std::map<const vesk::PlacedCall*, std::size_t> dialled_far_end_;
  int in_call_with_ = -1;
  // The far ends whose calls ended with the carrier lost, in order.
  std::vector<int> carrier_losses_;
  std::size_t drops_taken_ = 0;

  std::string program_written_;
  std::string taken_;
  std::size_t written_since_emptied_ = 0;
  std::size_t services_since_emptied_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Harness harness;
  harness.run(data, size);
  return 0;
}
