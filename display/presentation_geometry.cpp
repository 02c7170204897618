/*
 * Fits a picture into an output in two steps: the largest centred 4:3 rectangle, then the whole
 * enlargement factor which that rectangle allows.
 */
#include "display/presentation_geometry.h"

#include <algorithm>

namespace vesk {

Presentation presentation_for(int output_width, int output_height, int source_width,
                              int source_height, int largest_texture) {
  Presentation presentation;
  output_width = std::max(output_width, 0);
  output_height = std::max(output_height, 0);
  // Integer arithmetic, rounded to the nearest pixel: width / height = 4 / 3.
  if (output_width * 3 <= output_height * 4) {
    presentation.target.width = output_width;
    presentation.target.height = (output_width * 3 + 2) / 4;
  } else {
    presentation.target.height = output_height;
    // Adding 1 before dividing by 3 rounds to the nearest: height 200 gives 801 / 3 = 267 for
    // 266.67. This branch is taken only for a wider output, so the rounded width still fits.
    presentation.target.width = (output_height * 4 + 1) / 3;
  }
  presentation.target.x = (output_width - presentation.target.width) / 2;
  presentation.target.y = (output_height - presentation.target.height) / 2;

  int factor = 1;
  // An empty source would divide by zero; it keeps factor 1.
  if (source_width > 0 && source_height > 0) {
    factor = std::min(presentation.target.width / source_width,
                      presentation.target.height / source_height);
    factor = std::min({factor, largest_texture / source_width, largest_texture / source_height});
  }
  presentation.factor = std::max(factor, 1);
  presentation.scaled_width = source_width * presentation.factor;
  presentation.scaled_height = source_height * presentation.factor;
  return presentation;
}

WindowSize default_window_size(int available_width, int available_height) {
  if (available_width >= kDefaultWindowWidth && available_height >= kDefaultWindowHeight) {
    return {kDefaultWindowWidth, kDefaultWindowHeight};
  }
  // Whole 4:3 steps of 4 × 3, so both sides stay exact.
  const int steps = std::min(available_width / 4, available_height / 3);
  const int smallest_steps = kMinimumWindowWidth / 4;
  // Steps are rounded down: 1000 × 700 gives min(250, 233) = 233, so 932 × 699. The minimum of 80
  // steps wins even where the space is smaller.
  const int chosen = std::max(steps, smallest_steps);
  return {chosen * 4, chosen * 3};
}

}  // namespace vesk
