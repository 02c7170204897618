/*
 * Runs a table of texts through leading_number: leading blanks are skipped, trailing text is
 * ignored, no number gives 0, and magnitudes out of range become infinity or 0.
 */
#include "game/number_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace vesk {
namespace {

TEST(LeadingNumber, TakesTheNumberATextBeginsWith) {
  struct Case {
    std::string text;
    double value;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"34", 34},
      {"  34  ", 34},
      {"007", 7},
      {"+5", 5},
      {"-3.25", -3.25},
      {".5", 0.5},
      {"7.", 7},
      {"12abc", 12},
      {"1 2", 1},  // a blank ends the number
      {"", 0},
      {"   ", 0},
      {"q", 0},
      {"-", 0},
      {".", 0},
      {"- 7", 0},
      {std::string(500, '9'), infinity},
      {"-" + std::string(500, '9'), -infinity},
      {"0." + std::string(500, '0') + "1", 0},        // too small to hold
      {"0." + std::string(309, '0') + "1", 1e-310},   // subnormal, still held
      {"0.1000000000000000055511151231257827", 0.1},  // rounded to the nearest double
  };
  for (const Case& test : cases) {
    // Cuts the 500-digit texts short in failure messages; substr accepts shorter and empty texts.
    SCOPED_TRACE(test.text.substr(0, 40));
    // Compared exactly, since a tolerance such as 1e-9 would accept 0 for 1e-310.
    EXPECT_EQ(leading_number(test.text), test.value);
  }
}

}  // namespace
}  // namespace vesk
