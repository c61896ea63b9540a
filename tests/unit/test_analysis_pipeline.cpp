// SPDX-License-Identifier: MIT
// The whole analysis on a nine-pair dip, from the unordered pairs to the
// optimal solution, against the values known to seven significant digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analyse_series.h"
#include "analysis/optimise_centroids.h"
#include "unit/test_support.h"
#include "verification/exact_format.h"

namespace kav {
namespace {

// A float to seven significant digits, halves rounded away from zero, as
// "d.dddddde+XX", from its exact decimal expansion.
std::string seven_digits(float value) {
  if (value == 0.0f) return std::signbit(value) ? "-0.000000e+00" : "0.000000e+00";
  char digits[7];
  const int exponent = reference::exact_seven_digits(std::fabs(value), digits);
  char text[32];
  std::snprintf(text, sizeof text, "%s%c.%.6se%+03d", value < 0.0f ? "-" : "", digits[0], digits + 1,
                exponent - 1);
  return text;
}

TEST(AnalysisPipeline, SevenDigitRounding) {
  EXPECT_EQ(seven_digits(0x1p-11f), "4.882813e-04");  // an exact tie, away from zero
  EXPECT_EQ(seven_digits(1048576.5f), "1.048577e+06");
  EXPECT_EQ(seven_digits(-9.9999999f), "-1.000000e+01");
}

// The analysis; static, like the run's own.
AnalysisData run;

void analyse(const std::vector<std::pair<float, float>>& pairs) {
  std::vector<float> t, x;
  for (const auto& [time, value] : pairs) {
    t.push_back(time);
    x.push_back(value);
  }
  analyse_series(t.data(), x.data(), static_cast<int>(pairs.size()), unit::scratch(), run);
}

TEST(AnalysisPipeline, NinePairDip) {
  const std::vector<std::pair<float, float>> in_order = {
      {1, 16.2f}, {2, 8.9f}, {3, 4.1f}, {4, 1.05f}, {5, 0.1f}, {6, 0.95f}, {7, 4.0f}, {8, 9.1f}, {9, 15.9f}};
  std::vector<std::pair<float, float>> scrambled = {in_order[4], in_order[8], in_order[0],
                                                    in_order[6], in_order[2], in_order[7],
                                                    in_order[1], in_order[5], in_order[3]};
  for (const auto& pairs : {in_order, scrambled}) {
    analyse(pairs);
    EXPECT_EQ(run.smoothing_passes, 3);

    const char* level_sets[][3] = {
        {"2.000000e+00", "8.028503e+00", "1.059815e+01"}, {"3.000000e+00", "7.013946e+00", "5.990741e+00"},
        {"4.000000e+00", "6.007658e+00", "3.048148e+00"}, {"5.000000e+00", "5.000000e+00", "2.037037e+00"},
        {"4.021978e+00", "6.000000e+00", "3.025926e+00"}, {"3.021397e+00", "7.000000e+00", "5.927778e+00"},
        {"2.033762e+00", "8.000000e+00", "1.044259e+01"},
    };
    ASSERT_EQ(run.level_count, 7);
    for (int k = 1; k <= 7; ++k) {
      EXPECT_EQ(seven_digits(run.level_y1(k)), level_sets[k - 1][0]) << "level set " << k;
      EXPECT_EQ(seven_digits(run.level_y2(k)), level_sets[k - 1][1]) << "level set " << k;
      EXPECT_EQ(seven_digits(run.level_s(k)), level_sets[k - 1][2]) << "level set " << k;
    }

    const CentroidResults& c = run.centroids;
    // The symmetric solution.
    EXPECT_EQ(seven_digits(c.extremum_sym), "5.009089e+00");
    EXPECT_EQ(seven_digits(c.error_sym), "3.995518e-02");
    EXPECT_EQ(seven_digits(c.variance_sym), "2.956390e-05");
    EXPECT_EQ(seven_digits(run.rms_sym), "5.437270e-03");
    EXPECT_EQ(seven_digits(c.entropy_sym), "-1.042896e+01");
    // The optimal solution.
    EXPECT_EQ(seven_digits(c.t_opt), "5.023122e-01");
    EXPECT_EQ(seven_digits(c.variance_opt), "6.863067e-06");
    EXPECT_EQ(seven_digits(run.rms_opt), "2.619746e-03");
    EXPECT_EQ(seven_digits(c.entropy_opt), "-1.188936e+01");
    EXPECT_EQ(seven_digits(c.noise_propagation), "7.348390e+00");
    EXPECT_EQ(seven_digits(run.snr), "5.375599e+01");
    EXPECT_EQ(seven_digits(c.extremum_opt), "5.001171e+00");
    EXPECT_EQ(seven_digits(c.error_opt), "1.925091e-02");

    // The restored signal: fourteen points by abscissa; the level set (5, 5)
    // gives two identical points.
    ASSERT_EQ(run.restored_count, 14);
    const char* restored[][2] = {{"2.000000e+00", "1.059815e+01"}, {"2.033762e+00", "1.044259e+01"},
                                 {"3.000000e+00", "5.990741e+00"}, {"5.000000e+00", "2.037037e+00"},
                                 {"5.000000e+00", "2.037037e+00"}, {"8.000000e+00", "1.044259e+01"},
                                 {"8.028503e+00", "1.059815e+01"}};
    const int rows[] = {1, 2, 3, 7, 8, 13, 14};
    for (int r = 0; r < 7; ++r) {
      EXPECT_EQ(seven_digits(run.restored_y(rows[r])), restored[r][0]) << "point " << rows[r];
      EXPECT_EQ(seven_digits(run.restored_s(rows[r])), restored[r][1]) << "point " << rows[r];
    }
  }
}

TEST(AnalysisPipeline, SeriesEndingOnItsFloor) {
  // Six pairs whose smoothed signal rises off 2 and falls back to 2 for its
  // last three points: the minimum is the last grid point, and both levels 2
  // (at t = 13 and 14) have the crossings 10, 13.5, 14.5 left of it and the
  // last point 15 on both sides.
  analyse({{10, 2}, {11, 6}, {12, 0}, {13, 0}, {14, 5}, {15, 2}});
  ASSERT_EQ(run.level_count, 2);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(run.level_y1(k), 13.25f) << "level set " << k;
    EXPECT_EQ(run.level_y2(k), 15.0f) << "level set " << k;
    EXPECT_EQ(run.level_s(k), 2.0f) << "level set " << k;
  }
  EXPECT_EQ(run.centroids.extremum_sym, 14.125f);
  EXPECT_EQ(run.centroids.extremum_opt, 14.125f);

  // A constant series: every level set is (mean of 1.5 ... 8.5 and 9, 9),
  // and the extremum lies inside the series.
  analyse({{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}});
  ASSERT_EQ(run.level_count, 7);
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(seven_digits(run.level_y1(k)), "5.444445e+00") << "level set " << k;
    EXPECT_EQ(run.level_y2(k), 9.0f) << "level set " << k;
  }
  EXPECT_GE(run.centroids.extremum_opt, 1.0f);
  EXPECT_LE(run.centroids.extremum_opt, 9.0f);
}

}  // namespace
}  // namespace kav
