#pragma once
// The window's title: the program's name, and after it what the player needs beyond the screen.
// Where several things want the title at once: while last words wait for a key, that a key
// closes the window; else a short notice for a few seconds (where a screenshot went); else the
// program's status (what the modem is doing).

#include <optional>
#include <string>
#include <string_view>

namespace vesk {

class WindowTitle {
 public:
  // How long a notice stays in the title.
  static constexpr double kNoticeMs = 3000.0;

  explicit WindowTitle(std::string program_name) : program_name_(std::move(program_name)) {}

  // "NAME - notice" from `now_ms` for kNoticeMs.
  void show_notice(std::string notice, double now_ms);
  // While on, "NAME - press a key to close".
  void set_waiting_for_key(bool waiting) { waiting_for_key_ = waiting; }
  // "NAME - status" whenever nothing else is showing; empty for none. Bytes outside printable
  // ASCII show as "?".
  void set_status(std::string_view status);

  std::string text(double now_ms) const;
  // What follows the name at `now_ms`; empty when the name stands alone.
  std::string message(double now_ms) const;
  // When a notice showing at `now_ms` leaves the title; nothing when none shows.
  std::optional<double> notice_ends_ms(double now_ms) const;

 private:
  std::string program_name_;
  std::string notice_;
  double notice_until_ms_ = 0.0;
  bool waiting_for_key_ = false;
  std::string status_;
};

}  // namespace vesk
