/*
 * Writes a window's placement as one line of text, reads such a line back, and decides whether the
 * result fits the displays at hand. choose_window_opening drives the reading side: it parses the
 * text, measures the result against the box around all displays and then against each display
 * alone. The first check that fails ends the work with the default opening and a reason that
 * quotes the text. No state is kept, so writer and reader agree only through the order of the five
 * fields.
 */
#include "display/window_placement.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace vesk {
namespace {

// Positions must lie strictly inside plus or minus this bound, while a side may equal
// kLargestSide.
constexpr int kFarthestPosition = 1 << 20;
constexpr int kLargestSide = 1 << 15;
// A handed-over place is used only where at least this much of the window lands on a display.
constexpr int kShownWidth = 64;
constexpr int kShownHeight = 48;

// Disjoint rectangles give a negative overlap and so fail without a test of their own. A window at
// x = 1900 on a display ending at 1920 shows 20 columns, fewer than 64, and is refused.
bool shows_enough_of(const WindowPlacement& placement, const PixelRect& display) {
  const long long left = std::max(placement.x, display.x);
  const long long right = std::min(static_cast<long long>(placement.x) + placement.width,
                                   static_cast<long long>(display.x) + display.width);
  const long long top = std::max(placement.y, display.y);
  const long long bottom = std::min(static_cast<long long>(placement.y) + placement.height,
                                    static_cast<long long>(display.y) + display.height);
  return right - left >= kShownWidth && bottom - top >= kShownHeight;
}

// The variable's text as it can safely go to a terminal: printable ASCII only, not too long.
std::string shown_text(std::string_view text) {
  constexpr std::size_t kLongest = 64;
  std::string shown;
  for (const char character : text.substr(0, kLongest)) {
    shown += character >= ' ' && character <= '~' ? character : '?';
  }
  return text.size() > kLongest ? shown + "..." : shown;
}

std::string size_text(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

std::string format_window_placement(const WindowPlacement& placement) {
  return std::to_string(placement.x) + "," + std::to_string(placement.y) + "," +
         std::to_string(placement.width) + "," + std::to_string(placement.height) + "," +
         (placement.fullscreen ? "1" : "0");
}

std::optional<WindowPlacement> parse_window_placement(std::string_view text) {
  std::vector<int> fields;
  std::size_t start = 0;
  // Reading up to six fields lets the count check below refuse a surplus one, yet stops early on a
  // long list.
  while (fields.size() < 6) {
    const std::size_t comma = text.find(',', start);
    const std::string_view field = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The end check refuses "12px", and an overflowing number sets error. A trailing comma leaves
    // an empty field, refused here too.
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) {
      return std::nullopt;
    }
    fields.push_back(value);
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
  if (fields.size() != 5) {
    return std::nullopt;
  }
  const WindowPlacement placement{fields[0], fields[1], fields[2], fields[3], fields[4] == 1};
  const bool position_sane = placement.x > -kFarthestPosition && placement.x < kFarthestPosition &&
                             placement.y > -kFarthestPosition && placement.y < kFarthestPosition;
  const bool size_sane =
      placement.width >= kMinimumWindowWidth && placement.width <= kLargestSide &&
      placement.height >= kMinimumWindowHeight && placement.height <= kLargestSide;
  // The raw fifth field is tested because the conversion above has already turned a 2 into false.
  if (!position_sane || !size_sane || (fields[4] != 0 && fields[4] != 1)) {
    return std::nullopt;
  }
  return placement;
}

WindowOpening choose_window_opening(std::optional<std::string_view> handed_over,
                                    const std::vector<PixelRect>& displays) {
  if (!handed_over) {
    return {};
  }
  const std::string named = std::string(kWindowPlacementVariable) + "=" + shown_text(*handed_over);
  const std::optional<WindowPlacement> placement = parse_window_placement(*handed_over);
  if (!placement) {
    return {std::nullopt, named + " is not x,y,width,height,fullscreen for a window of at least " +
                              size_text(kMinimumWindowWidth, kMinimumWindowHeight)};
  }
  // This must come before front(), which needs at least one display.
  if (displays.empty()) {
    return {std::nullopt, named + ": no display is known"};
  }
  long long left = displays.front().x;
  long long top = displays.front().y;
  long long right = left;
  long long bottom = top;
  for (const PixelRect& display : displays) {
    left = std::min<long long>(left, display.x);
    top = std::min<long long>(top, display.y);
    right = std::max(right, static_cast<long long>(display.x) + display.width);
    bottom = std::max(bottom, static_cast<long long>(display.y) + display.height);
  }
  // The box may start below zero: displays spanning -1280 to 0 and 0 to 1920 make it 3200 wide. A
  // window of exactly that width passes.
  if (placement->width > right - left || placement->height > bottom - top) {
    return {std::nullopt,
            named + ": a window of " + size_text(placement->width, placement->height) +
                " is larger than the desktop (" + size_text(right - left, bottom - top) + ")"};
  }
  // The box can contain gaps between displays, so fitting its size does not prove that the window
  // is visible.
  if (std::none_of(displays.begin(), displays.end(), [&](const PixelRect& display) {
        return shows_enough_of(*placement, display);
      })) {
    return {std::nullopt, named + ": that place lies on no display"};
  }
  return {placement, ""};
}

}  // namespace vesk
