// SPDX-License-Identifier: MIT
// Centroid optimisation: the closed-form weight, the moments and variances in
// their last bits, the symmetric solution, an undefined weight, negative
// variances and the noise-propagation factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/optimise_centroids.h"
#include "common/fixed_array.h"
#include "common/run_failure.h"
#include "reference/exact_centroids.h"
#include "unit/test_support.h"
#include "verification/seeded_sequence.h"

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

TEST(OptimiseCentroids, FaultsOnTheWay) {
  EXPECT_EQ(fault_of([] { optimise({}, 2); }), FAULT_INDEFINITE);
  // A gap beyond the float range: its running mean cannot be stored.
  EXPECT_EQ(fault_of([] { optimise({{-3.0e38f, 3.0e38f}}, 2); }), FAULT_OVERFLOW);
}

// ---------------------------------------------------------------- against the exact centroids

// How far a result may lie from the exact value, relative to the size of
// the terms it is formed from: a few roundings of single precision.
constexpr long double TOLERANCE = 0x1p-16L;

void expect_near(long double value, long double exact, long double allowed, const char* name,
                 const std::string& what) {
  EXPECT_LE(std::fabs(value - exact), allowed) << name << " " << static_cast<double>(value) << ", exactly "
                                               << static_cast<double>(exact) << "; " << what;
}

// Optimises level sets of eighths and holds every result, moment and work
// array element to the exact centroids. Where the extrema make every running
// mean exact (exact_means), the means, deviations and sums must be exact too
// and t_opt the quotient of the exact sums, rounded.
void expect_exact_centroids(const std::vector<std::int64_t>& y1, const std::vector<std::int64_t>& y2,
                            std::int32_t smoothing_passes, bool exact_means, const std::string& what) {
  std::vector<std::pair<float, float>> level_sets;
  long double largest = 0.125L;
  for (std::size_t k = 0; k < y1.size(); ++k) {
    level_sets.emplace_back(static_cast<float>(y1[k]) / 8.0f, static_cast<float>(y2[k]) / 8.0f);
    largest = std::max({largest, std::fabs(static_cast<long double>(y1[k]) / 8.0L),
                        std::fabs(static_cast<long double>(y2[k]) / 8.0L)});
  }
  const Optimised o = optimise(level_sets, smoothing_passes);
  const reference::ExactCentroids exact(y1, y2);
  const CentroidResults& r = o.results;
  const detail::CentroidMoments& m = o.moments;
  const long double K = exact.count_f();

  // Means and deviations, against the largest extremum.
  const long double gap_mean = exact.mean_y1() - exact.mean_y2();
  const long double near_extrema = TOLERANCE * largest;
  expect_near(m.gap_mean, gap_mean, near_extrema, "Md", what);
  expect_near(m.y2_mean, exact.mean_y2(), near_extrema, "M2", what);
  for (std::size_t k = 0; k < y1.size(); ++k) {
    const int index = static_cast<int>(k) + 1;
    expect_near(o.gap_deviation(index), static_cast<long double>(y1[k] - y2[k]) / 8.0L - gap_mean,
                near_extrema, "gap deviation", what);
    expect_near(o.y2_deviation(index), static_cast<long double>(y2[k]) / 8.0L - exact.mean_y2(), near_extrema,
                "y2 deviation", what);
  }

  // The moments are the quadratic's coefficients: Puu = A, Puv = B / 2,
  // Pvv = C, and the sums K times the first two.
  const long double near_moments =
      TOLERANCE * (exact.a() + std::fabs(exact.b()) + exact.c()) + 0x1p-40L * largest * largest;
  expect_near(m.moment_uu, exact.a(), near_moments, "Puu", what);
  expect_near(m.moment_uv, exact.b() / 2.0L, near_moments, "Puv", what);
  expect_near(m.moment_vv, exact.c(), near_moments, "Pvv", what);
  expect_near(m.sum_uu, K * exact.a(), K * near_moments, "Suu", what);
  expect_near(m.sum_uv, K * exact.b() / 2.0L, K * near_moments, "Suv", what);

  // The weight: the symmetric one where every weight scatters alike, else
  // the exact minimiser.
  const long double t = r.t_opt;
  if (exact.flat()) {
    EXPECT_EQ(r.t_opt, 0.5f) << what;
  } else {
    const long double t_exact = exact.least_variance_weight();
    expect_near(t, t_exact,
                TOLERANCE * ((exact.a() + std::fabs(exact.b()) + exact.c()) / exact.a() + std::fabs(t_exact)),
                "t_opt", what);
  }

  // Extremum points and variances at the stored weight and at 0.5.
  expect_near(r.extremum_opt, exact.mean_centroid(t), near_extrema * (1.0L + std::fabs(t)), "To", what);
  expect_near(r.extremum_sym, exact.mean_centroid(0.5L), near_extrema, "To(.5)", what);
  const long double near_zero = 0x1p-40L * largest * largest * (1.0L + t * t);
  expect_near(r.variance_opt, exact.variance(t), TOLERANCE * exact.variance_terms(t) + near_zero, "Var(Cm)",
              what);
  expect_near(r.variance_sym, exact.variance(0.5L), TOLERANCE * exact.variance_terms(0.5L) + near_zero,
              "Var{To(.5)}", what);

  // Entropies, the noise factor at t_opt and the errors, from the stage's
  // own variances.
  const long double near_unit = 0x1p-20L;
  for (const auto& [entropy, variance, name] : {std::tuple{r.entropy_opt, r.variance_opt, "H(Cm)"},
                                                std::tuple{r.entropy_sym, r.variance_sym, "H(c)"}}) {
    if (variance <= VARIANCE_FLOOR) {
      EXPECT_EQ(entropy, ENTROPY_DEFAULT) << name << "; " << what;
    } else {
      const long double logarithm = std::log(static_cast<long double>(variance));
      expect_near(entropy, logarithm, near_unit * (1.0L + std::fabs(logarithm)), name, what);
    }
  }
  const long double q = 3.0L * std::sqrt(static_cast<long double>(smoothing_passes)) /
                        std::sqrt(t * t + (1.0L - t) * (1.0L - t));
  expect_near(r.noise_propagation, q, near_unit * q, "q(Nr,t)", what);
  for (const auto& [error, variance, name] : {std::tuple{r.error_opt, r.variance_opt, "|e(To)|"},
                                              std::tuple{r.error_sym, r.variance_sym, "e(To(.5))"}}) {
    const long double expected = std::sqrt(std::max(0.0L, static_cast<long double>(variance))) * q;
    expect_near(error, expected, near_unit * expected, name, what);
  }

  if (!exact_means) return;
  // Exact values compared as integers: the stored floats times the
  // denominators of the exact ones (products exact in extended precision).
  const long double eighths_k = 8.0L * K;
  const long double gap_sum = static_cast<long double>(exact.eighths_sum_y1() - exact.eighths_sum_y2());
  EXPECT_EQ(eighths_k * m.gap_mean, gap_sum) << what;
  EXPECT_EQ(eighths_k * m.y2_mean, static_cast<long double>(exact.eighths_sum_y2())) << what;
  for (std::size_t k = 0; k < y1.size(); ++k) {
    const int index = static_cast<int>(k) + 1;
    EXPECT_EQ(eighths_k * o.gap_deviation(index), K * static_cast<long double>(y1[k] - y2[k]) - gap_sum)
        << what;
    EXPECT_EQ(eighths_k * o.y2_deviation(index),
              K * static_cast<long double>(y2[k]) - static_cast<long double>(exact.eighths_sum_y2()))
        << what;
  }
  EXPECT_EQ(128.0L * K * m.sum_uu, static_cast<long double>(exact.twice_scaled_a())) << what;
  EXPECT_EQ(256.0L * K * m.sum_uv, static_cast<long double>(exact.twice_scaled_b())) << what;
  if (!exact.flat()) {
    // Rounded from extended precision: within half a float step (or on a
    // float midpoint that the extended quotient rounded onto).
    const long double step = std::nextafter(std::fabs(r.t_opt), INFINITY) - std::fabs(r.t_opt);
    expect_near(t, exact.least_variance_weight(), step / 2.0L * (1.0L + 0x1p-30L), "t_opt from exact sums",
                what);
  }
}

TEST(OptimiseCentroids, AgreesWithTheExactCentroids) {
  // Level sets of eighths: any extrema, a dip's, equal widths (no weight
  // scatters less) and extrema whose running means are exact at every step
  // (each mean drawn first, the extremum made to give it).
  support::SeededSequence random(1717);
  for (int round = 0; round < 4000; ++round) {
    const int count = 2 + random.below(15);
    std::vector<std::int64_t> y1, y2;
    const int kind = round % 4;
    std::int64_t width = random.below(64), gap_before = 0, y2_before = 0;
    for (int k = 1; k <= count; ++k) {
      switch (kind) {
        case 0:
          y1.push_back(random.below(513) - 256);
          y2.push_back(random.below(513) - 256);
          break;
        case 1:
          y1.push_back(-24 * k + random.below(9) - 4);
          y2.push_back(16 * k + random.below(9) - 4);
          break;
        case 2:
          y2.push_back(random.below(513) - 256);
          y1.push_back(y2.back() - width);
          break;
        default: {
          const std::int64_t gap_mean = random.below(17) - 8, y2_mean = random.below(17) - 8;
          y2.push_back(k * y2_mean - (k - 1) * y2_before);
          y1.push_back(y2.back() + k * gap_mean - (k - 1) * gap_before);
          gap_before = gap_mean;
          y2_before = y2_mean;
          break;
        }
      }
    }
    expect_exact_centroids(y1, y2, 1 + round % 22, kind == 3, "round " + std::to_string(round));
    if (HasFailure()) return;
  }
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
