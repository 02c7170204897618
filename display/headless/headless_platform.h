#pragma once
// The platform for tests: keys come from a script, time is virtual and advances only as the
// program polls, waits and reads the clock, tones are recorded, nothing is shown.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/key_buffer.h"
#include "display/platform.h"
#include "display/png_image.h"
#include "display/window_title.h"

namespace vesk {

// Thrown by `read_key` once the script has run out: the program's flow ends cleanly there.
struct ScriptEnded {};

// Thrown by `start_program`: the program was handed over to `name`.
struct ProgramStarted {
  std::string name;
};

// Thrown once virtual time passes the limit a test set: the program was waiting too long.
struct TimeLimitReached {
  double at_ms = 0;
};

// Bytes that crossed the link port: written by the program, or taken by it from the queue.
struct RecordedBytes {
  enum class Direction { written, taken };
  Direction direction = Direction::written;
  std::string bytes;
  double at_ms = 0;
};

// A status the program put in the window's title, and the virtual time it came.
struct RecordedStatus {
  std::string message;
  double at_ms = 0;
};

struct RecordedTone {
  int frequency_hz = 0;
  float duration_ticks = 0;
  double queued_at_ms = 0;  // virtual time at which the program queued it
  double starts_at_ms = 0;  // virtual time at which it begins to sound
};

class HeadlessPlatform : public Platform {
 public:
  // Virtual time advanced by each poll of the keyboard and each read of the clock.
  static constexpr double kPollMs = 1.0;
  static constexpr double kClockReadMs = 1.0;
  static constexpr double kIdleMs = 1.0;
  static constexpr std::size_t kToneQueueLength = 32;

  HeadlessPlatform();

  // --- The script, in the order the program will meet it. ---
  // Each character of `keys` is one key text.
  HeadlessPlatform& type(std::string_view keys);
  // One key text, such as "\x1b" or extended_key(72).
  HeadlessPlatform& press(std::string key_text);
  // Polls return "" until this much virtual time has passed.
  HeadlessPlatform& pause(double milliseconds);
  // Runs `action` when the program reaches this point of the script (at a key poll).
  HeadlessPlatform& then(std::function<void()> action);

  // --- Settings. ---
  void set_time_of_day(TimeOfDay time);
  void set_display_available(bool available) { display_available_ = available; }
  // Keys the script puts straight into the type-ahead buffer, as if typed while busy.
  void type_ahead(std::string_view keys);
  // The port that `open_link_port(number)` hands out; without one, opening it is error 68.
  void attach_link_port(int number, std::unique_ptr<LinkPort> port);
  // Ends the run with TimeLimitReached once virtual time passes `milliseconds`.
  void set_time_limit(double milliseconds) { time_limit_ms_ = milliseconds; }
  // The virtual clock, for ports and peers that a test builds.
  PortClock clock_for_ports() { return port_clock(); }

  // --- What happened. ---
  const std::vector<RecordedTone>& tones() const { return tones_; }
  void clear_tones() { tones_.clear(); }
  double now_ms() const { return now_ms_; }
  TimeOfDay time_now() const;
  const Screen* screen() const { return screen_; }
  // The attached screen at its native size (320 × 200, or the 640 × 400 text image).
  RgbImage snapshot() const;
  bool save_snapshot(const std::filesystem::path& path) const {
    return write_png(path, snapshot());
  }
  const std::string& last_words() const { return last_words_; }
  // Every write and take on the link port, in order.
  const std::vector<RecordedBytes>& line_record() const { return line_record_; }
  void clear_line_record() { line_record_.clear(); }
  // All bytes the program wrote, or took, joined.
  std::string bytes_written() const;
  std::string bytes_taken() const;
  int key_polls() const { return key_polls_; }
  // Every status shown, in order (an empty message took the last one away).
  const std::vector<RecordedStatus>& statuses() const { return statuses_; }
  // What the window's title would show after the program's name now; empty for the name
  // alone. Once last words are shown it says that a key closes the window.
  std::string title_message() const { return title_.message(now_ms_); }

  // --- Platform. ---
  void attach_screen(const Screen& screen) override { screen_ = &screen; }
  void open_display() override;
  bool display_open() const override { return display_open_; }
  std::string read_key() override;
  TimeOfDay time_of_day() override;
  void idle() override { advance(kIdleMs); }
  void queue_tone(int frequency_hz, float duration_ticks) override;
  void wait_for_tones() override;
  [[noreturn]] void start_program(std::string_view name) override;
  void show_last_words(const Screen& screen) override;
  void show_status(std::string_view message) override;
  double elapsed_ms() override { return now_ms_; }

 protected:
  std::unique_ptr<LinkPort> make_link_port(int number) override;

 private:
  class RecordingPort;
  struct Step {
    std::optional<std::string> key;
    double pause_ms = 0;
    std::function<void()> action;
  };

  void advance(double milliseconds) { advance_to(now_ms_ + milliseconds); }
  // Moves virtual time on in steps short enough for the port to see every byte time.
  void advance_to(double milliseconds);
  // The virtual time at which the queue has drained down to `pending` tones.
  double time_when_pending(std::size_t pending) const;

  std::deque<Step> script_;
  std::optional<double> pause_until_ms_;
  KeyBuffer keys_;
  std::vector<RecordedTone> tones_;
  const Screen* screen_ = nullptr;
  double now_ms_ = 0;
  double start_of_day_ms_ = 0;
  bool display_available_ = true;
  bool display_open_ = false;
  std::string last_words_;
  int key_polls_ = 0;
  std::map<int, std::unique_ptr<LinkPort>> attached_ports_;
  std::vector<RecordedBytes> line_record_;
  std::vector<RecordedStatus> statuses_;
  WindowTitle title_{""};
  std::optional<double> time_limit_ms_;
};

// One tick of the PC's clock in milliseconds: 65536 / 1193180 s.
inline constexpr double kTickMs = 65536.0 * 1000.0 / 1193180.0;

}  // namespace vesk
