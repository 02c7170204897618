#include "display/window_title.h"

#include <utility>

namespace vesk {
namespace {

// Plain ASCII: SDL sets no title at all on X11 where a character is missing from the
// process's locale, and the programs run in the "C" locale.
constexpr const char* kSeparator = " - ";

}  // namespace

void WindowTitle::show_notice(std::string notice, double now_ms) {
  notice_ = std::move(notice);
  notice_until_ms_ = now_ms + kNoticeMs;
}

void WindowTitle::set_status(std::string_view status) {
  status_.clear();
  for (const char value : status) {
    status_ += value >= ' ' && value <= '~' ? value : '?';
  }
}

std::string WindowTitle::message(double now_ms) const {
  if (waiting_for_key_) {
    return "press a key to close";
  }
  if (notice_ends_ms(now_ms)) {
    return notice_;
  }
  return status_;
}

std::string WindowTitle::text(double now_ms) const {
  const std::string shown = message(now_ms);
  return shown.empty() ? program_name_ : program_name_ + kSeparator + shown;
}

std::optional<double> WindowTitle::notice_ends_ms(double now_ms) const {
  if (notice_.empty() || now_ms >= notice_until_ms_) {
    return std::nullopt;
  }
  return notice_until_ms_;
}

}  // namespace vesk
