// The stroke parser and the flood fill on the graphics screen. Input: the pen's start as two
// 16-bit numbers (x, then y, low byte first), a colour byte, then the stroke string, which may
// hold any command and any count, however long.
//
// Always: a string ends, whatever its counts; a command outside the eight moves is error 5 and
// nothing else; the screen keeps the palette's colours; a fill from the pen ends, and leaves
// its start pixel in the fill colour when that lies on the screen.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "display/errors.h"
#include "display/screen.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr std::size_t kHeaderBytes = 5;

std::int16_t signed_16(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

bool on_screen(vesk::Point point) {
  return point.x >= 0 && point.x < vesk::kScreenWidth && point.y >= 0 &&
         point.y < vesk::kScreenHeight;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) {
    return 0;
  }
  const int x = signed_16(data);
  const int y = signed_16(data + 2);
  const int colour = data[4] & 15;
  const std::string_view strokes =
      vesk::fuzzing::input_text(data + kHeaderBytes, size - kHeaderBytes);

  vesk::Screen screen;
  screen.set_mode(vesk::ScreenMode::graphics);
  screen.set_colour(colour);
  try {
    screen.draw_shape(x, y, strokes);
  } catch (const vesk::ProgramError& error) {
    VESK_FUZZ_CHECK(error.number() == vesk::kIllegalFunction);
  }
  // Fill in another colour from where the pen stopped, bounded by what was drawn.
  const vesk::Point pen = screen.pen();
  const int fill_colour = (colour + 1) & 15;
  screen.set_colour(fill_colour);
  screen.paint_area(pen.x, pen.y);
  VESK_FUZZ_CHECK(screen.pen() == pen);
  if (on_screen(pen)) {
    VESK_FUZZ_CHECK(screen.pixel(pen.x, pen.y) == fill_colour);
  }
  for (std::uint8_t pixel : screen.pixels()) {
    VESK_FUZZ_CHECK(pixel <= 15);
  }
  return 0;
}
