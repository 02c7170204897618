#pragma once
// The window's title: the program's name, a short notice after it for a few seconds (where a
// screenshot went), or, while last words wait for a key, that a key closes the window.

#include <optional>
#include <string>

namespace vesk {

class WindowTitle {
 public:
  // How long a notice stays in the title.
  static constexpr double kNoticeMs = 3000.0;

  explicit WindowTitle(std::string program_name) : program_name_(std::move(program_name)) {}

  // "NAME - notice" from `now_ms` for kNoticeMs.
  void show_notice(std::string notice, double now_ms);
  // While on, "NAME - press a key to close" whenever no notice is showing.
  void set_waiting_for_key(bool waiting) { waiting_for_key_ = waiting; }

  std::string text(double now_ms) const;
  // When a notice showing at `now_ms` leaves the title; nothing when none shows.
  std::optional<double> notice_ends_ms(double now_ms) const;

 private:
  std::string program_name_;
  std::string notice_;
  double notice_until_ms_ = 0.0;
  bool waiting_for_key_ = false;
};

}  // namespace vesk
