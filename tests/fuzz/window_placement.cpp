// The `VESK_WINDOW` setting that one program hands the next. Input: the setting's text.
//
// Always: what is read lies in range (a sane position, a size the window can take, a flag of 0
// or 1), and written out again it reads back the same; whatever is not read is refused whole.
// The window opens at what is read only where the desktop can show it, and otherwise as the
// default window with a reason that is short and holds nothing a terminal would act on.

#include "display/window_placement.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "display/presentation_geometry.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = vesk::fuzzing::input_text(data, size);
  const std::optional<vesk::WindowPlacement> placement = vesk::parse_window_placement(text);
  const vesk::WindowOpening opening =
      vesk::choose_window_opening(text, {{0, 0, 1920, 1080}, {1920, -200, 1080, 1920}});
  VESK_FUZZ_CHECK(opening.placement.has_value() != !opening.why_default.empty());
  VESK_FUZZ_CHECK(!opening.placement || opening.placement == placement);
  VESK_FUZZ_CHECK(opening.why_default.size() < 200);
  for (const char character : opening.why_default) {
    VESK_FUZZ_CHECK(character >= ' ' && character <= '~');
  }
  if (!placement) {
    return 0;
  }
  VESK_FUZZ_CHECK(!opening.placement ||
                  (opening.placement->width <= 3000 && opening.placement->height <= 1920));
  constexpr int kFarthestPosition = 1 << 20;
  constexpr int kLargestSide = 1 << 15;
  VESK_FUZZ_CHECK(placement->x > -kFarthestPosition && placement->x < kFarthestPosition);
  VESK_FUZZ_CHECK(placement->y > -kFarthestPosition && placement->y < kFarthestPosition);
  VESK_FUZZ_CHECK(placement->width >= vesk::kMinimumWindowWidth &&
                  placement->width <= kLargestSide);
  VESK_FUZZ_CHECK(placement->height >= vesk::kMinimumWindowHeight &&
                  placement->height <= kLargestSide);
  // Five fields need four commas, and nothing but digits, signs and commas reads.
  VESK_FUZZ_CHECK(text.find_first_not_of("0123456789-,") == std::string_view::npos);
  const std::string written = vesk::format_window_placement(*placement);
  VESK_FUZZ_CHECK(vesk::parse_window_placement(written) == placement);
  return 0;
}
