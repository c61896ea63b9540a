// SPDX-License-Identifier: MIT
// The arithmetic model: one rounding on store, and every fault at the
// operation that meets it.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <ios>
#include <limits>

#include "common/arithmetic.h"
#include "unit/test_support.h"

namespace kav {
namespace {

using namespace unit;

TEST(StoreSingle, RoundsOnceToNearestEven) {
  // 1 + 2^-24 is halfway between 1 and the next float: ties to even give 1.
  EXPECT_EQ(store_single(1.0L + 0x1p-24L), 1.0f);
  // Just above halfway rounds up: no double rounding through double.
  EXPECT_EQ(store_single(1.0L + 0x1p-24L + 0x1p-60L), std::bit_cast<float>(0x3f800001u));
}

TEST(StoreSingle, LargestFloatAndOverflow) {
  EXPECT_EQ(store_single(static_cast<extended>(FLT_MAX)), FLT_MAX);
  // Below FLT_MAX + half an ulp the value rounds to FLT_MAX; the halfway point
  // itself rounds to even, away from FLT_MAX, and overflows.
  EXPECT_EQ(store_single(static_cast<extended>(FLT_MAX) + 0x1p102L), FLT_MAX);
  EXPECT_EQ(fault_of([] { store_single(static_cast<extended>(FLT_MAX) + 0x1p103L); }), FAULT_OVERFLOW);
  EXPECT_EQ(fault_of([] { store_single(-1e39L); }), FAULT_OVERFLOW);
  EXPECT_EQ(fault_of([] { store_single(std::numeric_limits<extended>::quiet_NaN()); }), FAULT_INDEFINITE);
}

TEST(StoreSingle, UnderflowIsSilent) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(store_single(0x1p-149L)), 1u);
  EXPECT_EQ(store_single(0x1p-160L), 0.0f);
}

TEST(Divide, Faults) {
  EXPECT_EQ(fault_of([] { divide(1.0L, 0.0L); }), FAULT_DIVIDE_BY_ZERO);
  EXPECT_EQ(fault_of([] { divide(-1.0L, -0.0L); }), FAULT_DIVIDE_BY_ZERO);
  EXPECT_EQ(fault_of([] { divide(0.0L, 0.0L); }), FAULT_INDEFINITE);
  EXPECT_EQ(divide(1.0L, 4.0L), 0.25L);
}

TEST(SquareRootAndLog, CheckTheirArguments) {
  EXPECT_EQ(fault_of([] { square_root(-1e-30f); }), FAULT_SQRT_NEGATIVE);
  EXPECT_EQ(square_root(-0.0f), 0.0f);
  EXPECT_EQ(square_root(2.0f), std::bit_cast<float>(0x3fb504f3u));
  EXPECT_EQ(fault_of([] { natural_log(0.0f); }), FAULT_LN_NON_POSITIVE);
  EXPECT_EQ(fault_of([] { natural_log(-2.0f); }), FAULT_LN_NON_POSITIVE);
  EXPECT_EQ(natural_log(1.0f), 0.0f);
}

TEST(Square, ExactProductThenOneRoundingAndOverflow) {
  EXPECT_EQ(square(3.0f), 9.0f);
  EXPECT_EQ(fault_of([] { square(0x1p64f); }), FAULT_OVERFLOW);
  EXPECT_EQ(square(0x1p63f), 0x1p126f);
}

TEST(TruncateToInt32, TowardZeroAndRange) {
  EXPECT_EQ(truncate_to_int32(22.999L), 22);
  EXPECT_EQ(truncate_to_int32(-3.7L), -3);
  EXPECT_EQ(truncate_to_int32(2147483647.9L), 2147483647);
  EXPECT_EQ(truncate_to_int32(-2147483648.9L), -2147483647 - 1);
  EXPECT_EQ(fault_of([] { truncate_to_int32(2147483648.0L); }), FAULT_INDEFINITE);
  EXPECT_EQ(fault_of([] { truncate_to_int32(-2147483649.0L); }), FAULT_INDEFINITE);
}

TEST(RunningMean, StoresEveryStep) {
  // The mean of 1, -1, 1, -1 formed this way is 2^-27, not 0.
  float mean = 0.0f;
  const float values[] = {1.0f, -1.0f, 1.0f, -1.0f};
  for (int k = 1; k <= 4; ++k) mean = running_mean_step(mean, values[k - 1], k);
  EXPECT_EQ(mean, 0x1p-27f);
}

TEST(FloatFromEstimate, TellsTheFloatOnlyBeyondTheMarginAndWithinTheRange) {
  // Around the midpoint 1 + 2^-24 of 1 and 1 + 2^-23 with size 1 the margin
  // is 2^-48; around the overflow threshold 0x1.ffffffp127 (the largest float
  // and half a step) it is that times 2^-48.
  const double midpoint = 1.0 + 0x1p-24;
  const double margin = 0x1p-48;
  const double threshold = 0x1.ffffffp127;
  const double largest = std::numeric_limits<float>::max();
  struct Case {
    double estimate;
    double size;
    bool told;
    float expected;
  } cases[] = {
      {1.5, 1.5, true, 1.5f},
      {midpoint, 1.0, false, 0.0f},
      {midpoint + 0x1p-52, 1.0, false, 0.0f},  // one step of a double either side
      {midpoint - 0x1p-52, 1.0, false, 0.0f},
      {midpoint + margin - 0x1p-52, 1.0, false, 0.0f},  // just within the margin
      {midpoint - margin + 0x1p-52, 1.0, false, 0.0f},
      {midpoint + margin + 0x1p-51, 1.0, true, 1.0f + 0x1p-23f},  // just beyond it
      {midpoint - margin - 0x1p-51, 1.0, true, 1.0f},
      {-(midpoint + margin + 0x1p-51), 1.0, true, -(1.0f + 0x1p-23f)},
      {largest, largest, true, std::numeric_limits<float>::max()},
      {threshold - threshold * margin * 2.0, threshold, true, std::numeric_limits<float>::max()},
      {threshold, threshold, false, 0.0f},
      {threshold + threshold * margin * 2.0, threshold, false, 0.0f},  // both ends infinite
      {-(threshold + threshold * margin * 2.0), threshold, false, 0.0f},
  };
  for (const Case& c : cases) {
    float out = 0.0f;
    const bool told = float_from_estimate(c.estimate, c.size, out);
    EXPECT_EQ(told, c.told) << std::hexfloat << c.estimate;
    if (told && c.told) {
      EXPECT_EQ(out, c.expected) << std::hexfloat << c.estimate;
    }
  }
}

}  // namespace
}  // namespace kav
