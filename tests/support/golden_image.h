#pragma once
// Golden images guard against regressions only; correctness is checked at coordinates.
// A missing golden is written and the check fails; a mismatch writes NAME-actual.png beside
// it and fails. tests/golden/README.md says how to regenerate them.

#include <gtest/gtest.h>

#include <string>

#include "display/rgb_image.h"

namespace vesk::testing {

::testing::AssertionResult matches_golden(const std::string& name, const RgbImage& image);

}  // namespace vesk::testing
