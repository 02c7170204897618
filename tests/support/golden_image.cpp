/*
 * Checks an image against the PNG stored under its name in the source tree, and on failure leaves
 * a file there to look at.
 */
#include "tests/support/golden_image.h"

#include <filesystem>

#include "display/png_image.h"

namespace vesk::testing {

::testing::AssertionResult matches_golden(const std::string& name, const RgbImage& image) {
  const std::filesystem::path folder = std::filesystem::path(VESK_SOURCE_DIR) / "tests" / "golden";
  const auto golden_path = folder / (name + ".png");
  const auto actual_path = folder / (name + "-actual.png");
  const auto golden = read_png(golden_path);
  if (!golden) {
    write_png(golden_path, image);
    return ::testing::AssertionFailure()
           << "no golden image " << golden_path << ": written now, check it and commit it";
  }
  if (*golden != image) {
    write_png(actual_path, image);
    return ::testing::AssertionFailure()
           << "differs from " << golden_path << ": see " << actual_path;
  }
  // A passing check also clears the picture an earlier mismatch left; remove() accepts that there
  // may be none.
  std::filesystem::remove(actual_path);
  return ::testing::AssertionSuccess();
}

}  // namespace vesk::testing
