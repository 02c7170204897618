/*
 * Computes each pixel of the target rectangle by mapping its centre back into the enlarged source
 * and blending the four pixels around it. The enlarged source is never built: sample divides its
 * coordinates by the factor to find the native pixel.
 */
#include "display/presented_image.h"

#include <algorithm>
#include <cmath>

#include "display/presentation_geometry.h"

namespace vesk {
namespace {

// One channel of the enlarged source, sampled linearly at (u, v) in enlarged pixels.
float sample(const RgbImage& native, int factor, float u, float v, int channel) {
  const int scaled_width = native.width * factor;
  const int scaled_height = native.height * factor;
  // Pixel centres lie at half units, so 0.5 is taken off. The clamp extends the edge pixels
  // outwards and needs a source of at least one pixel.
  const float x = std::clamp(u - 0.5F, 0.0F, static_cast<float>(scaled_width - 1));
  const float y = std::clamp(v - 0.5F, 0.0F, static_cast<float>(scaled_height - 1));
  const int x0 = static_cast<int>(x);
  const int y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, scaled_width - 1);
  const int y1 = std::min(y0 + 1, scaled_height - 1);
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  auto value = [&](int sx, int sy) {
    const Rgb colour = native.at(sx / factor, sy / factor);
    const std::uint8_t parts[] = {colour.red, colour.green, colour.blue};
    return static_cast<float>(parts[channel]);
  };
  const float top = value(x0, y0) * (1 - fx) + value(x1, y0) * fx;
  const float bottom = value(x0, y1) * (1 - fx) + value(x1, y1) * fx;
  return top * (1 - fy) + bottom * fy;
}

}  // namespace

RgbImage presented_image(const RgbImage& native, int width, int height) {
  const Presentation presentation = presentation_for(width, height, native.width, native.height);
  RgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Rgb{});
  const PixelRect& target = presentation.target;
  const float step_x =
      static_cast<float>(presentation.scaled_width) / static_cast<float>(target.width);
  const float step_y =
      static_cast<float>(presentation.scaled_height) / static_cast<float>(target.height);
  for (int y = 0; y < target.height; ++y) {
    for (int x = 0; x < target.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5F) * step_x;
      // For 320 × 200 at 1280 × 960, output row 4 has v = 4.5 * 800 / 960 = 3.75, so sample gets y
      // = 3.25: three quarters of enlarged row 3 (native row 0) and one quarter of row 4 (native
      // row 1).
      const float v = (static_cast<float>(y) + 0.5F) * step_y;
      auto channel = [&](int index) {
        // A blend of bytes stays within 0..255, so the rounded value fits the cast.
        return static_cast<std::uint8_t>(
            std::lround(sample(native, presentation.factor, u, v, index)));
      };
      image.pixels[static_cast<std::size_t>((target.y + y) * width + target.x + x)] =
          Rgb{channel(0), channel(1), channel(2)};
    }
  }
  return image;
}

}  // namespace vesk
