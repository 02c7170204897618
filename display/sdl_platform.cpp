/*
 * Works without a window: opening a display or starting a program ends in a ProgramError, while
 * the other calls report false, return empty values or do nothing. Callers have to be ready for
 * the two throws; no call waits.
 */
#include "display/sdl_platform.h"

#include "display/errors.h"

namespace vesk {

struct SdlPlatform::State {};

SdlPlatform::SdlPlatform() : state_(std::make_unique<State>()) {}
SdlPlatform::~SdlPlatform() = default;
void SdlPlatform::attach_screen(const Screen&) {}
void SdlPlatform::open_display() {
  throw ProgramError(kIllegalFunction, "NO DISPLAY");
}
bool SdlPlatform::display_open() const {
  return false;
}
std::string SdlPlatform::read_key() {
  return {};
}
TimeOfDay SdlPlatform::time_of_day() {
  return {};
}
void SdlPlatform::idle() {}
void SdlPlatform::queue_tone(int, float) {}
void SdlPlatform::wait_for_tones() {}
void SdlPlatform::start_program(std::string_view name) {
  throw ProgramError(kFileNotFound, std::string(name) + " NOT FOUND");
}
void SdlPlatform::show_last_words(const Screen&) {}

}  // namespace vesk
