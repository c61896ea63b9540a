// SPDX-License-Identifier: MIT
// Minimum search: the last of equal smallest values wins.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "analysis/find_minimum.h"
#include "common/fixed_array.h"
#include "unit/test_support.h"

namespace kav {
namespace {

using namespace unit;

// Runs the search over small hand-made grids and checks which abscissa comes back, first by
// position, then by exact bit pattern. Indexes count from 1, and among equal smallest values the
// highest index is expected.
TEST(FindMinimum, TiesAndMonotoneSignals) {
  const struct {
    const char* edge;
    std::vector<float> grid_s;
    int point_count;
    int minimum_index;
  } cases[] = {
      {"one point", {5, 0}, 1, 1},
      {"constant signal: the last point", {2, 2, 2, 2}, 4, 4},
      {"smallest at 3 and 7: the later", {9, 8, 1, 4, 5, 6, 1, 2, 3}, 9, 7},
      {"strictly increasing: the first", {1, 2, 3, 4}, 4, 1},
      {"strictly decreasing: the last", {4, 3, 2, 1}, 4, 4},
      {"-0 after +0 counts as equal", {3, 0.0f, -0.0f, 1}, 4, 3},
      {"points beyond the count are not read", {3, 2, 1, 0}, 3, 3},
  };
  for (const auto& test : cases) {
    // Abscissae 10, 20, 30, ... identify the chosen grid point.
    PointArray grid_y;
    // Distinct abscissae let the returned value reveal the index: a minimum at 7 must give 70.
    for (int i = 1; i <= 9; ++i) grid_y(i) = 10.0f * static_cast<float>(i);
    EXPECT_EQ(find_minimum(grid_y, points(test.grid_s), test.point_count), grid_y(test.minimum_index))
        << test.edge;
  }
}

TEST(FindMinimum, ReturnsTheAbscissaBitForBit) {
  const PointArray grid_y = points({1.0f, -0.0f, std::bit_cast<float>(0x00000003u)});
  // Plain float equality would accept +0 for -0, so the bits are compared.
  EXPECT_EQ(bits(find_minimum(grid_y, points({2, 1, 3}), 3)), bits(-0.0f));
  // The tie at 2 and 3 selects the third abscissa, a subnormal that flushing to zero would lose.
  EXPECT_EQ(bits(find_minimum(grid_y, points({2, 1, 1}), 3)), 0x00000003u);
}

}  // namespace
}  // namespace kav
