// SPDX-License-Identifier: MIT
// The running lower median against its definition: the (m - 1) / 2-th
// smallest of the window's values, chosen afresh for every point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

#include "assessment/running_median.h"

namespace kav::assessment {
namespace {

std::vector<float> lower_median_by_definition(const std::vector<float>& values, std::size_t half) {
  const std::size_t n = values.size();
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<float> window(values.begin() + static_cast<std::ptrdiff_t>(i > half ? i - half : 0),
                              values.begin() + static_cast<std::ptrdiff_t>(std::min(n, i + half + 1)));
    std::sort(window.begin(), window.end());
    out[i] = window[(window.size() - 1) / 2];
  }
  return out;
}

TEST(RunningMedian, WorkedExample) {
  const std::vector<float> values{5, 1, 4, 2, 3};
  std::vector<float> out(values.size());
  running_lower_median(values, 1, out);
  EXPECT_EQ(out, (std::vector<float>{1, 4, 2, 3, 2}));
}

// Lengths shorter and longer than the window, every half span, values with
// many ties (and both zeros) or all distinct.
TEST(RunningMedian, AgreesWithTheDefinitionOnSeededSeries) {
  std::mt19937 random(7);
  for (std::size_t half = 1; half <= RUNNING_MEDIAN_HALF_SPAN_MAX; ++half) {
    for (const std::size_t n : {1u, 2u, 3u, 17u, 31u, 32u, 100u}) {
      for (const int distinct : {3, 1000}) {
        std::uniform_int_distribution<int> draw(-distinct / 2, distinct / 2);
        std::vector<float> values(n);
        for (float& v : values)
          v = draw(random) == 0 && distinct == 3 ? -0.0f : static_cast<float>(draw(random));
        std::vector<float> out(n);
        running_lower_median(values, half, out);
        EXPECT_EQ(out, lower_median_by_definition(values, half)) << "half " << half << " n " << n;
      }
    }
  }
}

TEST(RunningMedian, RefusesSpansItHasNoRoomFor) {
  std::vector<float> values(4), out(4);
  EXPECT_THROW(running_lower_median(values, 0, out), std::invalid_argument);
  EXPECT_THROW(running_lower_median(values, RUNNING_MEDIAN_HALF_SPAN_MAX + 1, out), std::invalid_argument);
}

}  // namespace
}  // namespace kav::assessment
