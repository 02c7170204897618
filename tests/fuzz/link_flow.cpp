// The two-player games, headless, from the first game's placement on, with the port already
// open, against another side that sends the fuzz bytes and then hangs up. Input: one control
// byte, then the other side's bytes. Bit 0 of the control byte: this side opens the first game;
// bit 1: "N" at the play-again question instead of "Y"; bit 2: the sound switched off in every
// game, which about halves the time a run takes; bits 5..7: how many bytes the other side hands
// over each time the program has read all it had (1, 2, 4 … 128), far faster than the line
// would bring them. The hang-up comes with the last of them.
//
// The keys, for each of three games: "S" when the sound is off, the fleet placed, shots at A0,
// A1 … J9 in order, then the answer at the question; where the game waits for other keys it
// passes over these.
//
// Always: the program takes the other side's bytes in order, none dropped; it writes only the
// game's messages; it ends with the lost line only once the other side has hung up, with an
// error only as error 9 (a shot out of range), normally only after "N", each with just its own
// words on the screen; or it waits for a key after the last one. Once the other side has hung
// up it ends within a minute of virtual time of its last byte read, or of the hang-up with ten
// seconds more for each byte still unread.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "display/errors.h"
#include "display/headless/headless_platform.h"
#include "display/link_port.h"
#include "display/machine.h"
#include "display/program_files.h"
#include "link/link_games.h"
#include "link/link_line.h"
#include "link/link_messages.h"
#include "link/link_state.h"
#include "link/vesklink.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/last_words.h"

namespace {

// How long the program may go on once the other side has hung up and it has read every byte:
// the sounds of one turn, the rest of the keys at the question. Bytes still unread at the
// hang-up may each be most of a turn.
constexpr double kAfterHangUpMs = 60 * 1000.0;
constexpr double kPerUnreadByteMs = 10 * 1000.0;
// Before that only the length of a run: a game that outlasts it is stopped, not failed.
constexpr double kRunLimitMs = 30 * 60 * 1000.0;
constexpr int kGames = 3;
// This side's fleet: C A0–A4, B B0–B3, S C0–C2 along rows, D F7–F8, P J9.
constexpr std::string_view kPlacement = "A0B0C0F7J9";

// The other side: hands over its next bytes only once the program has read all it had, and
// hangs up with the last of them. Told at the hang-up how many bytes are still unread, and
// again (none) once the last is read.
class HangingUpPeer : public vesk::LinkPort {
 public:
  using HungUp = std::function<void(std::size_t unread)>;

  HangingUpPeer(std::string bytes, std::size_t per_hand_over, HungUp hung_up)
      : bytes_(std::move(bytes)), per_hand_over_(per_hand_over), hung_up_(std::move(hung_up)) {}

  void service() override {
    if (told_hang_up_) {
      return;
    }
    if (asked_) {
      arrived_ = std::min(bytes_.size(), arrived_ + per_hand_over_);
      asked_ = false;
    }
    if (arrived_ == bytes_.size()) {
      told_hang_up_ = true;
      hung_up_(arrived_ - taken_);
    }
  }
  void write(std::string_view /*bytes*/) override {}
  std::size_t waiting() override {
    asked_ = asked_ || arrived_ == taken_;
    return arrived_ - taken_;
  }
  std::string take(std::size_t count) override {
    const std::size_t length = std::min(count, arrived_ - taken_);
    std::string taken = bytes_.substr(taken_, length);
    taken_ += length;
    if (length > 0 && told_hang_up_ && taken_ == bytes_.size()) {
      hung_up_(0);
    }
    return taken;
  }
  bool carrier_dropped() override { return arrived_ == bytes_.size(); }
  bool line_lost() override { return carrier_dropped() && taken_ == bytes_.size(); }
  vesk::CallDirection call_direction() const override { return vesk::CallDirection::unknown; }
  bool escape_needs_guard_time() const override { return false; }
  std::string_view status() const override { return {}; }
  void close() override {}

 private:
  std::string bytes_;
  std::size_t per_hand_over_;
  HungUp hung_up_;
  bool told_hang_up_ = false;
  std::size_t arrived_ = 0;
  std::size_t taken_ = 0;
  bool asked_ = false;
};

enum class Ending { returned, script_ended, error_screen, connection_lost, time_limit };

std::string square_keys(int square) {
  return {static_cast<char>('A' + square / 10), static_cast<char>('0' + square % 10)};
}

// The messages of the game: "PLAY", shots, answers and dump lines, "Q", "AGAIN", the reset.
bool is_game_message(std::string_view line) {
  if (line.empty() || line == vesk::kPlayMessage || line == vesk::kQuitMessage ||
      line == vesk::kAgainMessage || line == vesk::kModemReset) {
    return true;
  }
  if (line.size() == 1) {
    return std::string_view("CBSDPHM").find(line.front()) != std::string_view::npos;
  }
  for (int square = 0; square < 100; ++square) {
    if (line == vesk::shot_text(square)) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  if (!vesk::find_data_file("VESKARON.DAT")) {
    std::fprintf(stderr,
                 "link_flow: VESKARON.DAT is neither in the current folder nor beside "
                 "the binary\n");
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::uint8_t control = data[0];
  const std::string bytes(vesk::fuzzing::input_text(data + 1, size - 1));
  const bool answer_no = (control & 2U) != 0;
  const bool sound_off = (control & 4U) != 0;

  vesk::HeadlessPlatform platform;
  platform.set_time_limit(kRunLimitMs);
  bool hung_up = false;
  platform.attach_link_port(
      1, std::make_unique<HangingUpPeer>(
             bytes, std::size_t{1} << (control >> 5), [&](std::size_t unread) {
               hung_up = true;
               platform.set_time_limit(platform.now_ms() + kAfterHangUpMs +
                                       static_cast<double>(unread) * kPerUnreadByteMs);
             }));
  for (int game = 0; game < kGames; ++game) {
    platform.type(sound_off ? "S" : "");
    platform.type(kPlacement);
    for (int square = 0; square < 100; ++square) {
      platform.type(square_keys(square));
    }
    platform.type(answer_no ? "N" : "Y");
  }

  vesk::Machine machine{platform};
  vesk::LinkState state;
  state.opening_flag = control & 1;
  Ending ending = Ending::returned;
  int status = -1;
  int error_number = 0;
  // The program's own trap, as after the set-up.
  try {
    const vesk::LinkTrapResult result = vesk::run_under_link_trap(machine, [&] {
      machine.set_screen_mode(0);
      vesk::LinkLine line(machine, platform.open_link_port(1));
      return vesk::play_link_games(machine, state, line);
    });
    status = result.status;
    error_number = result.error_number;
    switch (result.ending) {
      case vesk::LinkTrapEnding::returned:
        ending = Ending::returned;
        break;
      case vesk::LinkTrapEnding::error_screen:
        ending = Ending::error_screen;
        break;
      case vesk::LinkTrapEnding::connection_lost:
        ending = Ending::connection_lost;
        break;
    }
  } catch (const vesk::ScriptEnded&) {
    ending = Ending::script_ended;
  } catch (const vesk::TimeLimitReached&) {
    ending = Ending::time_limit;
  }

  switch (ending) {
    case Ending::returned:
      VESK_FUZZ_CHECK(answer_no && status == 0);
      break;
    case Ending::script_ended:
      break;
    case Ending::error_screen:
      VESK_FUZZ_CHECK(error_number == vesk::kSubscriptOutOfRange && status == 1);
      VESK_FUZZ_CHECK(platform.last_words() == vesk::testing::error_screen_words(9));
      break;
    case Ending::connection_lost:
      VESK_FUZZ_CHECK(hung_up && status == 1);
      VESK_FUZZ_CHECK(platform.last_words() ==
                      vesk::testing::last_words_of(vesk::testing::kConnectionLost));
      break;
    case Ending::time_limit:
      VESK_FUZZ_CHECK(!hung_up && "the program went on after the other side had hung up");
      break;
  }

  const std::string taken = platform.bytes_taken();
  VESK_FUZZ_CHECK(std::string_view(bytes).substr(0, taken.size()) == taken);
  std::string written = platform.bytes_written();
  for (std::size_t end = written.find('\r'); end != std::string::npos; end = written.find('\r')) {
    VESK_FUZZ_CHECK(is_game_message(std::string_view(written).substr(0, end)));
    written.erase(0, end + 1);
  }
  VESK_FUZZ_CHECK(written.empty());
  return 0;
}
