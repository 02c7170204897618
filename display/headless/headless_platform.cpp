/*
 * Runs a program with no window, sound or real waiting. The script's steps stand in one queue that
 * read_key works off. Key polls, idle calls, clock reads and tone waits all go through advance_to,
 * which moves the virtual clock and services the open link port. A run ends by exception: when the
 * script is used up, another program is started or the time limit is passed. Tones, statuses and
 * port traffic are kept with their virtual times for the test to look at.
 */
#include "display/headless/headless_platform.h"

#include <algorithm>
#include <cmath>

#include "display/errors.h"
#include "display/program_files.h"
#include "display/text_screen_image.h"

namespace vesk {

// Records what crosses the port it wraps, with the virtual time.
class HeadlessPlatform::RecordingPort : public LinkPort {
 public:
  RecordingPort(HeadlessPlatform& platform, std::unique_ptr<LinkPort> inner)
      : platform_(platform), inner_(std::move(inner)) {}

  void service() override { inner_->service(); }
  void write(std::string_view bytes) override {
    // Recorded before the inner write, so bytes whose write throws are still in the record.
    record(RecordedBytes::Direction::written, bytes);
    inner_->write(bytes);
  }
  std::size_t waiting() override { return inner_->waiting(); }
  std::string take(std::size_t count) override {
    std::string bytes = inner_->take(count);
    if (!bytes.empty()) {
      record(RecordedBytes::Direction::taken, bytes);
    }
    return bytes;
  }
  bool carrier_dropped() override { return inner_->carrier_dropped(); }
  bool line_lost() override { return inner_->line_lost(); }
  CallDirection call_direction() const override { return inner_->call_direction(); }
  bool escape_needs_guard_time() const override { return inner_->escape_needs_guard_time(); }
  std::string_view status() const override { return inner_->status(); }
  void close() override { inner_->close(); }

 private:
  void record(RecordedBytes::Direction direction, std::string_view bytes) {
    platform_.line_record_.push_back(
        RecordedBytes{direction, std::string(bytes), platform_.now_ms_});
  }

  HeadlessPlatform& platform_;
  std::unique_ptr<LinkPort> inner_;
};

HeadlessPlatform::HeadlessPlatform() {
  set_time_of_day({10, 0, 0, 0});
}

HeadlessPlatform& HeadlessPlatform::type(std::string_view keys) {
  for (char key : keys) {
    script_.push_back(Step{std::string(1, key), 0, {}});
  }
  return *this;
}

HeadlessPlatform& HeadlessPlatform::press(std::string key_text) {
  script_.push_back(Step{std::move(key_text), 0, {}});
  return *this;
}

HeadlessPlatform& HeadlessPlatform::pause(double milliseconds) {
  script_.push_back(Step{std::nullopt, milliseconds, {}});
  return *this;
}

HeadlessPlatform& HeadlessPlatform::then(std::function<void()> action) {
  script_.push_back(Step{std::nullopt, 0, std::move(action)});
  return *this;
}

void HeadlessPlatform::type_ahead(std::string_view keys) {
  for (char key : keys) {
    keys_.push(std::string(1, key));
  }
}

void HeadlessPlatform::set_time_of_day(TimeOfDay time) {
  const double day_ms =
      ((time.hours * 60.0 + time.minutes) * 60.0 + time.seconds) * 1000.0 + time.hundredths * 10.0;
  // Only the offset to the virtual clock is kept, so now_ms_ and every end time based on it stay
  // as they are: 10:00 set at 5000 ms stores 36000000 - 5000 = 35995000.
  start_of_day_ms_ = day_ms - now_ms_;
}

TimeOfDay HeadlessPlatform::time_now() const {
  // The remainder wraps at midnight. 36001230 ms gives 10 h, 0 min, 1 s and 23 hundredths.
  const auto total_ms =
      static_cast<long long>(std::floor(start_of_day_ms_ + now_ms_)) % (24LL * 3600 * 1000);
  TimeOfDay time;
  time.hours = static_cast<int>(total_ms / 3600000);
  time.minutes = static_cast<int>(total_ms / 60000 % 60);
  time.seconds = static_cast<int>(total_ms / 1000 % 60);
  time.hundredths = static_cast<int>(total_ms / 10 % 100);
  return time;
}

RgbImage HeadlessPlatform::snapshot() const {
  return screen_ == nullptr ? RgbImage{} : native_screen_image(*screen_);
}

void HeadlessPlatform::open_display() {
  if (!display_available_) {
    throw ProgramError(kIllegalFunction, "NO GRAPHICS DISPLAY");
  }
  display_open_ = true;
}

// Type-ahead keys go before the script, even during a pause. Otherwise steps are worked off until
// one yields a key or a pause is still running, so one poll can run several actions and then
// return a key.
std::string HeadlessPlatform::read_key() {
  advance(kPollMs);
  ++key_polls_;
  if (!keys_.empty()) {
    return keys_.pop();
  }
  while (!script_.empty()) {
    Step& step = script_.front();
    if (step.action) {
      // Taken off the script before it runs: the step is gone even if the action throws, and the
      // action may add steps of its own.
      auto action = std::move(step.action);
      script_.pop_front();
      action();
      continue;
    }
    if (step.key) {
      std::string key = std::move(*step.key);
      script_.pop_front();
      return key;
    }
    // A pause counts from the first poll that meets it: pause(5) met at 1 ms ends at 6 ms, and the
    // poll at 6 goes straight on to the next step.
    if (!pause_until_ms_) {
      pause_until_ms_ = now_ms_ + step.pause_ms;
    }
    if (now_ms_ < *pause_until_ms_) {
      return {};
    }
    // Cleared, or the next pause would take over this end time and be over at once.
    pause_until_ms_.reset();
    script_.pop_front();
  }
  throw ScriptEnded{};
}

void HeadlessPlatform::attach_link_port(int number, std::unique_ptr<LinkPort> port) {
  attached_ports_[number] = std::move(port);
}

std::unique_ptr<LinkPort> HeadlessPlatform::make_link_port(int number) {
  const auto attached = attached_ports_.find(number);
  if (attached == attached_ports_.end() || !attached->second) {
    throw ProgramError(kDeviceUnavailable, "NO LINK PORT " + std::to_string(number));
  }
  // An attached port is handed out once; after that its number is unavailable until another port
  // is attached.
  auto port = std::move(attached->second);
  attached_ports_.erase(attached);
  return std::make_unique<RecordingPort>(*this, std::move(port));
}

std::string HeadlessPlatform::bytes_written() const {
  std::string bytes;
  for (const RecordedBytes& record : line_record_) {
    if (record.direction == RecordedBytes::Direction::written) {
      bytes += record.bytes;
    }
  }
  return bytes;
}

std::string HeadlessPlatform::bytes_taken() const {
  std::string bytes;
  for (const RecordedBytes& record : line_record_) {
    if (record.direction == RecordedBytes::Direction::taken) {
      bytes += record.bytes;
    }
  }
  return bytes;
}

void HeadlessPlatform::advance_to(double milliseconds) {
  constexpr double kStepMs = 10.0;
  // The body runs at least once, so the port is serviced even when the target is now. A move from
  // 0 to 25 ms stops at 10, 20 and 25.
  do {
    now_ms_ = std::min(milliseconds, now_ms_ + kStepMs);
    if (time_limit_ms_ && now_ms_ > *time_limit_ms_) {
      throw TimeLimitReached{now_ms_};
    }
    service_link_port();
  } while (now_ms_ < milliseconds);
}

TimeOfDay HeadlessPlatform::time_of_day() {
  advance(kClockReadMs);
  return time_now();
}

double HeadlessPlatform::time_when_pending(std::size_t pending) const {
  // Tones still to finish are those whose end lies after now; the queue holds them.
  std::size_t unfinished = 0;
  // A tone starts no earlier than the one before it ends, so the walk back can stop at the first
  // finished one.
  for (auto tone = tones_.rbegin(); tone != tones_.rend(); ++tone) {
    if (tone->starts_at_ms + tone->duration_ticks * kTickMs <= now_ms_) {
      break;
    }
    ++unfinished;
  }
  if (unfinished <= pending) {
    return now_ms_;
  }
  // With 32 unfinished and pending 31 this is the oldest unfinished tone: its end leaves 31.
  const RecordedTone& tone = tones_[tones_.size() - 1 - pending];
  return tone.starts_at_ms + tone.duration_ticks * kTickMs;
}

void HeadlessPlatform::queue_tone(int frequency_hz, float duration_ticks) {
  // The sounding tone and the waiting ones together hold the queue's places.
  advance_to(std::max(now_ms_, time_when_pending(kToneQueueLength - 1)));
  // The later of now and the last tone's end: if that end is at 110 ms, a tone queued at 5 ms
  // starts at 110.
  double starts_at = now_ms_;
  if (!tones_.empty()) {
    const RecordedTone& last = tones_.back();
    starts_at = std::max(starts_at, last.starts_at_ms + last.duration_ticks * kTickMs);
  }
  tones_.push_back(RecordedTone{frequency_hz, duration_ticks, now_ms_, starts_at});
}

void HeadlessPlatform::wait_for_tones() {
  advance_to(std::max(now_ms_, time_when_pending(0)));
}

void HeadlessPlatform::start_program(std::string_view name) {
  if (!find_program(name)) {
    throw ProgramError(kFileNotFound, std::string(name) + " NOT FOUND");
  }
  throw ProgramStarted{std::string(name)};
}

void HeadlessPlatform::show_status(std::string_view message) {
  statuses_.push_back(RecordedStatus{std::string(message), now_ms_});
  title_.set_status(message);
}

void HeadlessPlatform::show_last_words(const Screen& screen) {
  title_.set_waiting_for_key(true);
  last_words_.clear();
  for (int row = 1; row <= kTextRows; ++row) {
    std::string line;
    for (int column = 1; column <= kTextColumns; ++column) {
      line += static_cast<char>(screen.cell(row, column).character);
    }
    // On a row of spaces the search gives npos, and npos + 1 is 0, so the whole line goes and the
    // row is left out.
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) {
      last_words_ += line + "\n";
    }
  }
}

}  // namespace vesk
