// SPDX-License-Identifier: MIT
// Level-set extrema: crossings on both sides of the minimum, grid points on
// the level, plateaus, empty sides and the last grid point.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "analysis/find_minimum.h"
#include "analysis/level_sets.h"
#include "common/fixed_array.h"
#include "reference/reference_stages.h"
#include "unit/test_support.h"

namespace kav {
namespace {

using namespace unit;

constexpr float STORED_FRACTION_CROSSING = std::bit_cast<float>(0x3FEAAAAAu);

// Grid abscissae 1, 2, 3, ...
PointArray unit_grid() {
  PointArray grid_y;
  for (int i = 1; i <= MAX_POINTS; ++i) grid_y(i) = static_cast<float>(i);
  return grid_y;
}

struct LevelSet {
  float y1, y2, level;
};

struct LevelSetCase {
  const char* edge;
  std::vector<float> grid_s;  // on abscissae 1, 2, 3, ...
  std::vector<LevelSet> level_sets;
};

void expect_level_sets(const LevelSetCase& test) {
  const PointArray grid_y = unit_grid();
  const PointArray grid_s = points(test.grid_s);
  const int point_count = static_cast<int>(test.grid_s.size());
  const float minimum_y = find_minimum(grid_y, grid_s, point_count);
  PointArray level_y1 = points({}), level_y2 = points({}), level_s = points({});
  std::int32_t level_count = -1;
  find_level_sets(grid_y, grid_s, point_count, minimum_y, level_y1, level_y2, level_s, level_count,
                  scratch().level_sweep);
  ASSERT_EQ(level_count, static_cast<int>(test.level_sets.size())) << test.edge;
  for (int k = 1; k <= level_count; ++k) {
    const LevelSet& expected = test.level_sets[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(bits(level_y1(k)), bits(expected.y1)) << test.edge << ", level set " << k;
    EXPECT_EQ(bits(level_y2(k)), bits(expected.y2)) << test.edge << ", level set " << k;
    EXPECT_EQ(bits(level_s(k)), bits(expected.level)) << test.edge << ", level set " << k;
  }
  // Elements beyond level_count are left as they were.
  EXPECT_EQ(level_y1(level_count + 1), UNTOUCHED) << test.edge;
  EXPECT_EQ(level_y2(level_count + 1), UNTOUCHED) << test.edge;
  EXPECT_EQ(level_s(level_count + 1), UNTOUCHED) << test.edge;
}

TEST(LevelSets, NoLevelSet) {
  const LevelSetCase cases[] = {
      {"one point", {1}, {}},
      {"two points", {3, 1}, {}},
      {"strictly increasing", {1, 2, 3, 4, 5}, {}},
      {"strictly decreasing", {5, 4, 3, 2, 1}, {}},
      {"interior above both ends", {1, 3, 4, 2}, {}},
  };
  for (const LevelSetCase& test : cases) expect_level_sets(test);
}

TEST(LevelSets, WorkedExamples) {
  const LevelSetCase cases[] = {
      // Level 3: the crossing at 2, and the last grid point, which lies on
      // the level. Level 1: the minimum itself counts on both sides.
      {"dip with the last point on a level", {5, 3, 1, 2, 3}, {{2, 5, 3}, {3, 3, 1}, {2.5f, 4, 2}}},
      {"symmetric about the minimum", {4, 2, 0, 2, 4}, {{2, 4, 2}, {3, 3, 0}, {2, 4, 2}}},
  };
  for (const LevelSetCase& test : cases) expect_level_sets(test);
}

TEST(LevelSets, GridPointsOnTheLevel) {
  const LevelSetCase cases[] = {
      // Level 2 = grid_s(1): the first grid point is the left end of the
      // first interval, a crossing like the one at 2.5.
      {"level of the first point reached again", {2, 3, 1, 2, 4}, {{3, 3, 1}, {1.75f, 4, 2}}},
      // The flat intervals (2, 3) and (3, 4) at level 2 give their
      // midpoints; the level set repeats for the second point on the level.
      {"plateau at the level", {5, 2, 2, 0, 5}, {{2.75f, 4.4f, 2}, {2.75f, 4.4f, 2}, {4, 4, 0}}},
      // A flat last interval right of the minimum gives its midpoint only;
      // the last point is not counted again.
      {"flat last interval", {3, 1, 3, 3}, {{2, 2, 1}, {1, 3.5f, 3}}},
      // Smallest value at 2 and 4: the minimum is the last grid point, so
      // the last point on the level counts on both sides.
      {"last point is the minimum", {3, 1, 2, 1}, {{3, 4, 1}}},
  };
  for (const LevelSetCase& test : cases) expect_level_sets(test);
}

TEST(LevelSets, FlatEndAtTheMinimum) {
  // The signal ends on a floor it never leaves: the minimum is the last grid
  // point, the midpoints of the flat intervals lie left of it, and no
  // interval gives a crossing at or right of it. The last grid point is then
  // one more crossing, last in order, on both sides.
  const LevelSetCase cases[] = {
      // Midpoints 1.5, 2.5, 3.5, 4.5, then 5.
      {"constant signal", {3, 3, 3, 3, 3}, {{3.4f, 5, 3}, {3.4f, 5, 3}, {3.4f, 5, 3}}},
      // Midpoints 3.5, 4.5, then 5.
      {"fall to a floor up to the end", {5, 3, 1, 1, 1}, {{13.0f / 3.0f, 5, 1}, {13.0f / 3.0f, 5, 1}}},
      // The rise at 2 off the floor, the midpoint 4.5, then 5; -0 lies on the
      // floor like +0.
      {"floor met before the end", {4, -0.0f, 2, 0, 0}, {{23.0f / 6.0f, 5, -0.0f}, {23.0f / 6.0f, 5, 0}}},
  };
  for (const LevelSetCase& test : cases) expect_level_sets(test);
}

TEST(LevelSets, SeveralCrossingsOnOneSide) {
  // Level 4 is crossed at 1.5, 2.5 and 4 left of the minimum at 5 (the later
  // of the two zeros): y1 is their running mean, 8/3 rounded. Level 8, the
  // bound, meets grid points 1 and 3 on the left and the last point on the
  // right.
  expect_level_sets({"dip, rise and fall before the minimum",
                     {8, 0, 8, 4, 0, 8},
                     {{3.5f, 5, 0}, {2, 6, 8}, {8.0f / 3.0f, 5.5f, 4}, {3.5f, 5, 0}}});
}

TEST(LevelSets, FractionIsStoredBeforeTheCrossing) {
  // Level 2 falls through the first interval at f = 5/6, which is rounded to
  // single precision first: 1 + f then rounds (a tie, to even) to 0x3FEAAAAA,
  // where the unrounded fraction would give 0x3FEAAAAB.
  expect_level_sets({"fraction stored before the crossing",
                     {7, 1, 0, 2, 5},
                     {{2, 3.5f, 1}, {3, 3, 0}, {STORED_FRACTION_CROSSING, 4, 2}}});
}

TEST(LevelSets, LastGridPointOnTheLevelIsACrossing) {
  // The level 3 of the dip (5, 3, 1, 2, 3) has one crossing on each side: at
  // 2, and at the last grid point 5; without the last point its right side
  // would be empty and y2 would be 0.0.
  expect_level_sets({"last grid point on the level", {5, 3, 1, 2, 3}, {{2, 5, 3}, {3, 3, 1}, {2.5f, 4, 2}}});
  // The scan of one level in tests/reference, which the differential tests
  // hold the program to, finds the same; and a level that no interval
  // reaches leaves both sides at 0.0.
  const PointArray grid_y = unit_grid();
  const PointArray grid_s = points({5, 3, 1, 2, 3});
  const reference::LevelSetExtrema extrema = reference::level_set_extrema(grid_y, grid_s, 3.0f, 3.0f, 5);
  EXPECT_EQ(extrema.y1, 2.0f);
  EXPECT_EQ(extrema.y2, 5.0f);
  const reference::LevelSetExtrema none = reference::level_set_extrema(grid_y, grid_s, -1.0f, 3.0f, 5);
  EXPECT_EQ(bits(none.y1), bits(0.0f));
  EXPECT_EQ(bits(none.y2), bits(0.0f));
}

}  // namespace
}  // namespace kav
