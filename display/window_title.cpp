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

std::string WindowTitle::text(double now_ms) const {
  if (notice_ends_ms(now_ms)) {
    return program_name_ + kSeparator + notice_;
  }
  if (waiting_for_key_) {
    return program_name_ + kSeparator + "press a key to close";
  }
  return program_name_;
}

std::optional<double> WindowTitle::notice_ends_ms(double now_ms) const {
  if (notice_.empty() || now_ms >= notice_until_ms_) {
    return std::nullopt;
  }
  return notice_until_ms_;
}

}  // namespace vesk
