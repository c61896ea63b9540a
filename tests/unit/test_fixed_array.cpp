// SPDX-License-Identifier: MIT
// Indexes of the fixed arrays are checked in the builds with checks (the
// sanitizer and fuzz builds among them): an index past one array of AnalysisData
// would otherwise land in the next one unseen.
#include <gtest/gtest.h>

#include "analysis/analysis_data.h"
#include "common/checks.h"
#include "common/fixed_array.h"

namespace kav {
namespace {

TEST(FixedArray, IndexesFromOneToCapacity) {
  PointArray array;
  array.fill(0.0f);
  array(1) = 1.0f;
  array(MAX_POINTS) = 2.0f;
  EXPECT_EQ(array.data()[0], 1.0f);
  EXPECT_EQ(array.data()[MAX_POINTS - 1], 2.0f);
}

TEST(FixedArrayDeathTest, IndexOutsideEndsTheProcessWhereChecksAreOn) {
  if (!CHECKS_ENABLED) GTEST_SKIP() << "a build without checks (release, no KAV_CHECKED)";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static AnalysisData data;
  EXPECT_DEATH(data.series_t(MAX_POINTS + 1) = 1.0f, "check failed: i >= 1 && i <= Capacity");
  EXPECT_DEATH(data.series_x(0) = 1.0f, "check failed");
  const PointArray& grid = data.grid_y;
  EXPECT_DEATH(static_cast<void>(grid(-1)), "check failed");
}

}  // namespace
}  // namespace kav
