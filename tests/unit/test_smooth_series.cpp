// SPDX-License-Identifier: MIT
// Series smoothing and statistics: the number of passes, the running means
// and their last bits, the noiseless threshold and the overflow of a square.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/fixed_array.h"
#include "common/run_failure.h"
#include "series/smooth_series.h"
#include "unit/test_support.h"

namespace kav {
namespace {

using namespace unit;

struct Smoothed {
  PointArray grid_s;
  std::int32_t smoothing_passes = -1;
  float snr = -1.0f;
  detail::SeriesStatistics statistics;
};

Smoothed smooth(const std::vector<float>& values) {
  Smoothed result;
  result.grid_s = points(values);
  detail::smooth_series(result.grid_s, static_cast<int>(values.size()), result.smoothing_passes, result.snr,
                        scratch().smoothing, result.statistics);
  return result;
}

TEST(SmoothSeries, PassesAreTheIntegerRoot) {
  const struct {
    int n;
    int passes;
  } cases[] = {{0, 0}, {1, 1},  {2, 1},  {3, 1},    {4, 2},   {8, 2},
               {9, 3}, {15, 3}, {16, 4}, {511, 22}, {512, 22}};
  for (const auto& test : cases) {
    PointArray grid_s;
    std::int32_t smoothing_passes = -1;
    float snr = 0.0f;
    smooth_series(grid_s, test.n, smoothing_passes, snr, scratch().smoothing);
    EXPECT_EQ(smoothing_passes, test.passes) << "n = " << test.n;
  }
}

TEST(SmoothSeries, NoiselessSignals) {
  // No points: nothing is touched.
  {
    const Smoothed result = smooth({});
    EXPECT_EQ(result.grid_s(1), UNTOUCHED);
    EXPECT_EQ(result.smoothing_passes, 0);
    EXPECT_EQ(result.snr, NOISELESS_SNR);
  }
  // One or two points: one pass that changes nothing.
  for (const std::vector<float>& values : {std::vector<float>{3.5f}, std::vector<float>{3.5f, -1.25f}}) {
    const Smoothed result = smooth(values);
    EXPECT_EQ(bits_of(result.grid_s, static_cast<int>(values.size())), bits_of(values));
    EXPECT_EQ(result.smoothing_passes, 1);
    EXPECT_EQ(result.statistics.noise_variance, 0.0f);
    EXPECT_EQ(result.snr, NOISELESS_SNR);
  }
  // A straight line survives three passes unchanged.
  {
    const std::vector<float> line = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const Smoothed result = smooth(line);
    EXPECT_EQ(bits_of(result.grid_s, 9), bits_of(line));
    EXPECT_EQ(result.smoothing_passes, 3);
    EXPECT_EQ(result.statistics.series_mean, 4.0f);
    EXPECT_EQ(bits(result.statistics.series_variance), bits(20.0f / 3.0f));  // 6.6666665
    EXPECT_EQ(result.statistics.noise_variance, 0.0f);
    EXPECT_EQ(result.snr, NOISELESS_SNR);
  }
}

TEST(SmoothSeries, NoisySignals) {
  // Two passes turn a zigzag into a line; the residuals are the noise.
  {
    const Smoothed result = smooth({0, 3, 0, 3});
    EXPECT_EQ(bits_of(result.grid_s, 4), bits_of({0, 1, 2, 3}));
    EXPECT_EQ(result.statistics.series_variance, 2.25f);
    EXPECT_EQ(result.statistics.noise_mean, 0.0f);
    EXPECT_EQ(result.statistics.noise_variance, 2.0f);
    EXPECT_EQ(result.snr, 0.125f);
  }
  // The running mean of (1, -1, 1, -1), rounded at every step, ends at 2^-27
  // instead of 0, and that moves snr off 0.125 by three units in the last
  // place.
  {
    const Smoothed result = smooth({1, -1, 1, -1});
    EXPECT_EQ(bits(result.statistics.series_mean), bits(0x1p-27f));
    EXPECT_EQ(result.statistics.series_variance, 1.0f);
    EXPECT_EQ(bits_of(result.grid_s, 4), bits_of({1.0f, 1.0f / 3.0f, -1.0f / 3.0f, -1.0f}));
    EXPECT_EQ(bits(result.snr), 0x3DFFFFF5u);  // 0.12499992
  }
}

TEST(SmoothSeries, NoiselessThresholdIsStrict) {
  EXPECT_EQ(bits(MIN_NOISE_VARIANCE), 0x33D6BF95u);
  EXPECT_EQ(detail::signal_to_noise(1.0f, MIN_NOISE_VARIANCE), NOISELESS_SNR);
  // Just above the threshold (0x33D6BF96) the ratio (1 - v) / v, rounded
  // once from the extended quotient, is 9999998: worked out in exact
  // rational arithmetic, not by the formula of the code.
  const float just_above = std::nextafter(MIN_NOISE_VARIANCE, 1.0f);
  ASSERT_EQ(bits(just_above), 0x33D6BF96u);
  EXPECT_EQ(bits(detail::signal_to_noise(1.0f, just_above)), bits(9999998.0f));
  // More noise than signal gives a negative ratio.
  EXPECT_EQ(detail::signal_to_noise(1.0f, 4.0f), -0.75f);
}

TEST(SmoothSeries, DeviationSquareOverflows) {
  // The mean of (d, -d) is 0, so the deviation is d: 2^64 squares to 2^128,
  // beyond the float range; the float below 2^64 still squares within it.
  const float limit = 0x1p64f;
  const float below = std::nextafter(limit, 0.0f);
  EXPECT_EQ(fault_of([&] { smooth({limit, -limit}); }), FAULT_OVERFLOW);
  // (2^64 - 2^40)^2 = 2^128 - 2^105 + 2^80 rounds to 2^128 - 2^105, the
  // float below the largest.
  const Smoothed result = smooth({below, -below});
  EXPECT_EQ(bits(result.statistics.series_variance), 0x7F7FFFFEu);
}

}  // namespace
}  // namespace kav
