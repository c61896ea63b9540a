// Centroid optimisation: the closed-form weight, the moments and variances in
// their last bits, the symmetric solution, an undefined weight, negative
// variances and the noise-propagation factor.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/optimise_centroids.h"
#include "common/fixed_array.h"
#include "common/run_failure.h"
#include "unit/test_support.h"

namespace kav {
namespace {

using namespace unit;

struct Optimised {
  PointArray gap_deviation;
  PointArray y2_deviation;
  CentroidResults results;
  detail::CentroidMoments moments;
};

// Level sets given as (y1, y2) pairs.
Optimised optimise(const std::vector<std::pair<float, float>>& level_sets, std::int32_t smoothing_passes) {
  PointArray level_y1, level_y2;
  int level_count = 0;
  for (const auto& [y1, y2] : level_sets) {
    ++level_count;
    level_y1(level_count) = y1;
    level_y2(level_count) = y2;
  }
  Optimised optimised;
  optimised.gap_deviation.fill(UNTOUCHED);
  optimised.y2_deviation.fill(UNTOUCHED);
  detail::optimise_centroids(level_y1, level_y2, level_count, smoothing_passes, optimised.gap_deviation,
                             optimised.y2_deviation, optimised.results, optimised.moments);
  return optimised;
}

TEST(OptimiseCentroids, CentroidLinesMeetOutsideTheBracket) {
  // Two level sets of different widths: the centroid lines meet at t = 1.5,
  // where the variance vanishes.
  const Optimised o = optimise({{1, 5}, {2, 8}}, 2);
  EXPECT_EQ(o.moments.gap_mean, -5.0f);
  EXPECT_EQ(o.moments.y2_mean, 6.5f);
  EXPECT_EQ(o.results.t_opt, 1.5f);
  EXPECT_EQ(o.results.extremum_opt, -1.0f);
  EXPECT_EQ(bits(o.results.variance_opt), bits(0.0f));
  EXPECT_EQ(o.results.entropy_opt, ENTROPY_DEFAULT);
  EXPECT_EQ(bits(o.results.error_opt), bits(0.0f));
  EXPECT_EQ(o.results.extremum_sym, 4.0f);
  EXPECT_EQ(o.results.variance_sym, 1.0f);
  EXPECT_EQ(bits(o.results.entropy_sym), bits(0.0f));
  // 3 sqrt(2) / sqrt(2.5), and the symmetric error uses the same factor.
  EXPECT_EQ(bits(o.results.noise_propagation), 0x402BBAE2u);  // 2.6832814
  EXPECT_EQ(bits(o.results.error_sym), bits(o.results.noise_propagation));
}

TEST(OptimiseCentroids, MomentsAndVariancesInTheirLastBits) {
  const Optimised o = optimise({{1, 5}, {2, 6}, {3, 10}}, 2);
  EXPECT_EQ(o.moments.gap_mean, -5.0f);
  EXPECT_EQ(o.moments.y2_mean, 7.0f);
  EXPECT_EQ(o.moments.sum_uv, -9.0f);
  EXPECT_EQ(o.moments.sum_uu, 6.0f);
  EXPECT_EQ(o.results.t_opt, 1.5f);
  EXPECT_EQ(o.results.extremum_opt, -0.5f);
  EXPECT_EQ(o.results.extremum_sym, 4.5f);
  EXPECT_EQ(bits(o.moments.moment_vv), bits(4.6666665f));
  EXPECT_EQ(o.moments.moment_uv, -3.0f);
  EXPECT_EQ(o.moments.moment_uu, 2.0f);
  EXPECT_EQ(bits(o.results.variance_opt), bits(0.16666651f));
  EXPECT_EQ(bits(o.results.variance_sym), bits(2.1666665f));
  // The work arrays hold the single-precision deviations, elements 1..K only.
  const float gap_deviation[] = {1, 1, -2};
  const float y2_deviation[] = {-2, -1, 3};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(o.gap_deviation(k), gap_deviation[k - 1]);
    EXPECT_EQ(o.y2_deviation(k), y2_deviation[k - 1]);
  }
  EXPECT_EQ(o.gap_deviation(4), UNTOUCHED);
  EXPECT_EQ(o.y2_deviation(4), UNTOUCHED);
}

TEST(OptimiseCentroids, SecondMomentsUseExtendedDeviations) {
  // Extrema in thirds, rounded to single: the deviations u and v that enter
  // Puv and Pvv stay in extended precision, unlike the stored work-array
  // values, and the variances depend on it in their last bits.
  const struct {
    const char* edge;
    std::vector<std::pair<float, float>> level_sets;
    std::uint32_t variance_opt;
    std::uint32_t variance_sym;
  } cases[] = {
      // Inexact gap deviations; variance_opt comes out slightly negative
      // (-1.9103202E-7: the two centroid lines meet).
      {"gap deviations",
       {{std::bit_cast<float>(0x3F755555u), 4.125f}, {std::bit_cast<float>(0x3F855555u), 7.375f}},
       0xB44D1E7Bu,
       0x3F31C71Bu},
      // Inexact y2 deviations.
      {"y2 deviations",
       {{2.375f, 14.375f},
        {3.25f, std::bit_cast<float>(0x407AAAABu)},
        {1.25f, std::bit_cast<float>(0x40F2AAABu)}},
       0x3F0AE3CEu,
       0x408BD09Cu},
  };
  for (const auto& test : cases) {
    const Optimised o = optimise(test.level_sets, 2);
    EXPECT_EQ(bits(o.results.variance_opt), test.variance_opt) << test.edge;
    EXPECT_EQ(bits(o.results.variance_sym), test.variance_sym) << test.edge;
  }
  // The negative variance of the first case counts as 0 in its error.
  const Optimised o = optimise(cases[0].level_sets, 2);
  EXPECT_EQ(o.results.entropy_opt, ENTROPY_DEFAULT);
  EXPECT_EQ(bits(o.results.error_opt), bits(0.0f));
}

TEST(OptimiseCentroids, SymmetricLevelSetsGiveNegativeVariances) {
  // Level sets symmetric about 3: t_opt = 0.5, and both variances come out as
  // -2^-26. Their entropies are the default and their errors count them as 0.
  const Optimised o = optimise({{2, 4}, {3, 3}, {2, 4}}, 2);
  EXPECT_EQ(o.results.t_opt, 0.5f);
  EXPECT_EQ(o.results.extremum_opt, 3.0f);
  EXPECT_EQ(o.results.extremum_sym, 3.0f);
  EXPECT_EQ(bits(o.results.variance_opt), bits(-0x1p-26f));  // -1.4901161E-8
  EXPECT_EQ(bits(o.results.variance_sym), bits(-0x1p-26f));
  EXPECT_EQ(o.results.entropy_opt, ENTROPY_DEFAULT);
  EXPECT_EQ(o.results.entropy_sym, ENTROPY_DEFAULT);
  EXPECT_EQ(bits(o.results.error_opt), bits(0.0f));
  EXPECT_EQ(bits(o.results.error_sym), bits(0.0f));
  // At t = 0.5 with two passes: 3 sqrt(2) * sqrt(2), rounded on the way.
  EXPECT_EQ(bits(o.results.noise_propagation), bits(5.9999995f));
}

TEST(OptimiseCentroids, EqualWidthsTakeTheSymmetricWeight) {
  // Every gap deviation is zero (Suu = 0): no weight scatters less than
  // another, t_opt is 0.5 and everything follows from it.
  const struct {
    const char* edge;
    std::vector<std::pair<float, float>> level_sets;
    float extremum;
    float variance;
  } cases[] = {
      {"a single level set", {{1, 5}}, 3.0f, 0.0f},
      {"two level sets of one width", {{1, 5}, {2, 6}}, 3.5f, 0.25f},
  };
  for (const auto& test : cases) {
    const Optimised o = optimise(test.level_sets, 2);
    EXPECT_EQ(o.moments.sum_uu, 0.0f) << test.edge;
    EXPECT_EQ(o.results.t_opt, 0.5f) << test.edge;
    EXPECT_EQ(o.results.extremum_opt, test.extremum) << test.edge;
    EXPECT_EQ(o.results.extremum_sym, test.extremum) << test.edge;
    EXPECT_EQ(o.results.variance_opt, test.variance) << test.edge;
    EXPECT_EQ(o.results.variance_sym, test.variance) << test.edge;
    EXPECT_EQ(bits(o.results.noise_propagation), bits(5.9999995f)) << test.edge;
  }
}

TEST(OptimiseCentroids, EntropyFloorIsStrict) {
  // Three level sets of zero width at 0, a and b: t_opt is 0.5 and both
  // variances are the population variance of (0, a, b), which these b put
  // exactly on VARIANCE_FLOOR and on the float above it.
  const float a = 0x1.28f83ep-35f;
  const struct {
    const char* edge;
    float b;
    float variance;
    std::uint32_t entropy;
  } cases[] = {
      {"on the floor", 0x1.22e998p-36f, VARIANCE_FLOOR, bits(ENTROPY_DEFAULT)},
      {"one float above", 0x1.22e996p-36f, std::nextafter(VARIANCE_FLOOR, 1.0f), 0xC2480F61u},  // -50.0150185
  };
  for (const auto& test : cases) {
    const Optimised o = optimise({{0, 0}, {a, a}, {test.b, test.b}}, 2);
    ASSERT_EQ(bits(o.results.variance_opt), bits(test.variance)) << test.edge;
    ASSERT_EQ(bits(o.results.variance_sym), bits(test.variance)) << test.edge;
    EXPECT_EQ(bits(o.results.entropy_opt), test.entropy) << test.edge;
    EXPECT_EQ(bits(o.results.entropy_sym), test.entropy) << test.edge;
  }
}

TEST(OptimiseCentroids, NoLevelSetIsIndefinite) {
  EXPECT_EQ(fault_of([] { optimise({}, 2); }), FAULT_INDEFINITE);
}

TEST(CentroidRms, NegativeVarianceCountsAsZero) {
  EXPECT_EQ(bits(centroid_rms(-0x1p-26f)), bits(0.0f));
  EXPECT_EQ(bits(centroid_rms(-0.0f)), bits(0.0f));
  EXPECT_EQ(bits(centroid_rms(0.0f)), bits(0.0f));
  EXPECT_EQ(centroid_rms(6.25f), 2.5f);
  EXPECT_EQ(bits(centroid_rms(2.0f)), 0x3FB504F3u);
}

}  // namespace
}  // namespace kav
