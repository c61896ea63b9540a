// SPDX-License-Identifier: MIT
// Uniform resampling: grid abscissae, the winning interval at shared times,
// and the faults of the spacing and of a steep bracket.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/fixed_array.h"
#include "common/run_failure.h"
#include "series/resample_uniform.h"
#include "unit/test_support.h"

namespace kav {
namespace {

using namespace unit;

// The smallest subnormal float, 2^-149.
constexpr float SUBNORMAL_UNIT = 0x1p-149f;

std::vector<float> subnormal_units(std::initializer_list<int> counts) {
  std::vector<float> values;
  for (const int count : counts) values.push_back(static_cast<float>(count) * SUBNORMAL_UNIT);
  return values;
}

struct ResampleCase {
  const char* edge;
  std::vector<float> t;
  std::vector<float> x;
  int m;
  std::vector<float> grid_y;
  std::vector<float> grid_s;
};

TEST(ResampleUniform, GridExamples) {
  const ResampleCase cases[] = {
      {"two pairs are the grid", {1.5f, 4.0f}, {-3.0f, 7.0f}, 2, {1.5f, 4.0f}, {-3.0f, 7.0f}},
      {"interpolation on a finer grid", {0, 2}, {1, 5}, 5, {0, 0.5f, 1, 1.5f, 2}, {1, 2, 3, 4, 5}},
      {"shared time takes the later pair", {0, 1, 1, 3}, {0, 10, 20, 40}, 4, {0, 1, 2, 3}, {0, 20, 30, 40}},
      {"all times equal average the last two", {5, 5, 5}, {1, 2, 3}, 3, {5, 5, 5}, {1, 2.5f, 3}},
      {"three pairs share a time: the last decides",
       {0, 1, 1, 1, 2},
       {0, 5, 6, 7, 9},
       3,
       {0, 1, 2},
       {0, 7, 9}},
      // 24 subnormal units in 15 steps: the step 1.6 units rounds to 2, and
      // the last abscissae, 26 and 28 units, are held at t(n).
      {"a subnormal step never carries the grid past t(n)",
       {0, 24 * SUBNORMAL_UNIT},
       {0, 24 * SUBNORMAL_UNIT},
       16,
       subnormal_units({0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 24, 24, 24}),
       subnormal_units({0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 24, 24, 24})},
  };
  for (const ResampleCase& test : cases) {
    const int n = static_cast<int>(test.t.size());
    const PointArray t = points(test.t);
    const PointArray x = points(test.x);
    PointArray grid_y = points({});
    PointArray grid_s = points({});
    resample_uniform(t, x, n, test.m, grid_y, grid_s);
    EXPECT_EQ(bits_of(grid_y, test.m), bits_of(test.grid_y)) << test.edge;
    EXPECT_EQ(bits_of(grid_s, test.m), bits_of(test.grid_s)) << test.edge;
    // Nothing beyond the grid is written, and the series is only read.
    EXPECT_EQ(grid_y(test.m + 1), UNTOUCHED) << test.edge;
    EXPECT_EQ(grid_s(test.m + 1), UNTOUCHED) << test.edge;
    EXPECT_EQ(bits_of(t, n), bits_of(test.t)) << test.edge;
    EXPECT_EQ(bits_of(x, n), bits_of(test.x)) << test.edge;
  }
}

TEST(ResampleUniform, SingleGridPointFaultsBeforeWriting) {
  struct {
    std::vector<float> t;
    int code;
  } cases[] = {
      {{3.0f}, FAULT_INDEFINITE},            // 0 / 0
      {{3.0f, 4.0f}, FAULT_DIVIDE_BY_ZERO},  // 1 / 0
  };
  for (const auto& test : cases) {
    const PointArray t = points(test.t);
    const PointArray x = points({1.0f, 2.0f});
    PointArray grid_y = points({});
    PointArray grid_s = points({});
    EXPECT_EQ(fault_of([&] { resample_uniform(t, x, static_cast<int>(test.t.size()), 1, grid_y, grid_s); }),
              test.code);
    EXPECT_EQ(grid_y(1), UNTOUCHED);
    EXPECT_EQ(grid_s(1), UNTOUCHED);
  }
}

TEST(ResampleUniform, SteepBracketOverflows) {
  // At abscissa 1 (grid_step 0.5) the intervals (0.5, 1) and (1, 1.0000001)
  // both hold it; the second decides, and its slope 1e32 / 1.19e-7 exceeds
  // the float range.
  {
    const PointArray t = points({0.0f, 0.5f, 1.0f, 1.0000001f, 2.0f});
    const PointArray x = points({0.0f, 0.0f, 0.0f, 1e32f, 0.0f});
    PointArray grid_y, grid_s;
    EXPECT_EQ(fault_of([&] { resample_uniform(t, x, 5, 5, grid_y, grid_s); }), FAULT_OVERFLOW);
  }
  // Every interval that holds the abscissa computes its value in turn: the
  // steep interval (0.9999999, 1) that ends at abscissa 1 overflows even
  // though the interval (1, 2) after it would decide the value.
  {
    const PointArray t = points({0.0f, 0.5f, 0.9999999f, 1.0f, 2.0f});
    const PointArray x = points({0.0f, 0.0f, 0.0f, 1e32f, 0.0f});
    PointArray grid_y, grid_s;
    EXPECT_EQ(fault_of([&] { resample_uniform(t, x, 5, 5, grid_y, grid_s); }), FAULT_OVERFLOW);
  }
  // A grid_step beyond the float range.
  {
    const PointArray t = points({-3e38f, 3e38f});
    const PointArray x = points({0.0f, 0.0f});
    PointArray grid_y, grid_s;
    EXPECT_EQ(fault_of([&] { resample_uniform(t, x, 2, 2, grid_y, grid_s); }), FAULT_OVERFLOW);
  }
}

}  // namespace
}  // namespace kav
