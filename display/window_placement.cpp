#include "display/window_placement.h"

#include <charconv>
#include <vector>

#include "display/presentation_geometry.h"

namespace vesk {
namespace {

constexpr int kFarthestPosition = 1 << 20;
constexpr int kLargestSide = 1 << 15;

}  // namespace

std::string format_window_placement(const WindowPlacement& placement) {
  return std::to_string(placement.x) + "," + std::to_string(placement.y) + "," +
         std::to_string(placement.width) + "," + std::to_string(placement.height) + "," +
         (placement.fullscreen ? "1" : "0");
}

std::optional<WindowPlacement> parse_window_placement(std::string_view text) {
  std::vector<int> fields;
  std::size_t start = 0;
  while (fields.size() < 6) {
    const std::size_t comma = text.find(',', start);
    const std::string_view field = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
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
  if (!position_sane || !size_sane || (fields[4] != 0 && fields[4] != 1)) {
    return std::nullopt;
  }
  return placement;
}

}  // namespace vesk
