#include <gtest/gtest.h>

#include "display/screen.h"

namespace vesk {
namespace {

TEST(Screen, Placeholder) { EXPECT_EQ(round_half_even(101.5F), 102); }

}  // namespace
}  // namespace vesk
