// SPDX-License-Identifier: MIT
// Signal restoration: two points per level set, ordered by the exchange rule.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "analysis/restore_signal.h"
#include "common/fixed_array.h"
#include "unit/test_support.h"

namespace kav {
namespace {

using namespace unit;

struct Point {
  float y, s;
};

// The two extrema of one level set; y1 may exceed y2, as in {2, 0}, where the side without a point
// holds 0.
struct Extrema {
  float y1, y2;
};

// level_extrema and level_s run in parallel, one entry per level set, and restored must list two
// points for each, since the checks index it without a bounds test.
struct RestoreCase {
  const char* edge;
  std::vector<Extrema> level_extrema;
  std::vector<float> level_s;
  std::vector<Point> restored;
};

TEST(RestoreSignal, PointsInExchangeOrder) {
  const RestoreCase cases[] = {
      {"no level set", {}, {}, {}},
      {"equal extrema give two identical points", {{5, 5}}, {2}, {{5, 2}, {5, 2}}},
      {"an empty side restores at 0.0", {{2, 0}, {3, 3}}, {3, 1}, {{0, 3}, {2, 3}, {3, 1}, {3, 1}}},
      // Starting order (2,10) (5,10) (2,20) (4,20) (1,30) (6,30): moving 1 to
      // the front puts (2,10) behind (2,20), so the ordinates at abscissa 2
      // stand as 20, 10, not in the order of the level sets.
      {"shared abscissae follow the exchanges",
       {{2, 5}, {2, 4}, {1, 6}},
       {10, 20, 30},
       {{1, 30}, {2, 20}, {2, 10}, {4, 20}, {5, 10}, {6, 30}}},
  };
  for (const RestoreCase& test : cases) {
    PointArray level_y1, level_y2, level_s;
    const int level_count = static_cast<int>(test.level_extrema.size());
    // The arrays count from 1 and the vectors from 0, hence k - 1.
    for (int k = 1; k <= level_count; ++k) {
      level_y1(k) = test.level_extrema[static_cast<std::size_t>(k - 1)].y1;
      level_y2(k) = test.level_extrema[static_cast<std::size_t>(k - 1)].y2;
      level_s(k) = test.level_s[static_cast<std::size_t>(k - 1)];
    }
    RestoredArray restored_y, restored_s;
    restored_y.fill(UNTOUCHED);
    restored_s.fill(UNTOUCHED);
    // Starts at -1 so that a count left unset fails even with no level set, where 0 is expected.
    std::int32_t restored_count = -1;
    restore_signal(level_y1, level_y2, level_s, level_count, restored_y, restored_s, restored_count,
                   scratch().sort);
    // Stops the test on a wrong count, because a larger one would make the loop below read past
    // the end of test.restored. Three level sets must give 6.
    ASSERT_EQ(restored_count, 2 * level_count) << test.edge;
    for (int j = 1; j <= restored_count; ++j) {
      const Point& expected = test.restored[static_cast<std::size_t>(j - 1)];
      EXPECT_EQ(bits(restored_y(j)), bits(expected.y)) << test.edge << ", point " << j;
      EXPECT_EQ(bits(restored_s(j)), bits(expected.s)) << test.edge << ", point " << j;
    }
    // The element just past the result must still hold the fill value; with no level set this is
    // element 1, so it shows that nothing was stored there.
    EXPECT_EQ(restored_y(restored_count + 1), UNTOUCHED) << test.edge;
    EXPECT_EQ(restored_s(restored_count + 1), UNTOUCHED) << test.edge;
  }
}

}  // namespace
}  // namespace kav
