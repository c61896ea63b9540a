// SPDX-License-Identifier: MIT
// Depth classes and the period fit against figures derived by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dips/depth_classes.h"
#include "dips/period_fit.h"

namespace kav::dips {
namespace {

TEST(DepthClasses, TwoGroupsThatSeparateClearly) {
  using D = DepthClass;
  struct Case {
    std::vector<double> depths;
    std::vector<D> classes;
  };
  const Case cases[] = {
      {{10, 11, 10.5, 4, 4.2}, {D::deep, D::deep, D::deep, D::shallow, D::shallow}},
      // Ratio 1.4 between the groups: one group.
      {{10, 10.2, 7.1, 7.2}, {D::none, D::none, D::none, D::none}},
      // A lone shallow dip is not a class.
      {{10, 10.5, 11, 3}, {D::none, D::none, D::none, D::none}},
      // Three groups: none said.
      {{1, 1.1, 3, 3.1, 9, 9.2}, {D::none, D::none, D::none, D::none, D::none, D::none}},
      {{5, 5}, {D::none, D::none}},
  };
  for (const Case& c : cases) EXPECT_EQ(depth_classes(c.depths), c.classes) << c.depths.size();
}

TEST(DepthClasses, NoisyDepthsStillSplitAndOneNoisyGroupDoesNot) {
  // Red noise spreads the depths: 10 and 5 with a sigma of 1.5 overlap a
  // little, yet are two groups; one group of 10 with that spread is one.
  std::mt19937_64 generator(5);
  std::normal_distribution<double> normal(0.0, 1.5);
  std::vector<double> two, one;
  for (int k = 0; k < 100; ++k) {
    two.push_back(10.0 + normal(generator));
    two.push_back(5.0 + normal(generator));
    one.push_back(10.0 + normal(generator));
  }
  const std::vector<DepthClass> classes = depth_classes(two);
  int right = 0;
  for (std::size_t k = 0; k < classes.size(); ++k) {
    right += classes[k] == (k % 2 == 0 ? DepthClass::deep : DepthClass::shallow);
  }
  // The groups overlap: a depth beyond the midway point, 1.7 sigma out, is
  // in the other group, about one in twenty.
  EXPECT_GE(right, 180);
  for (const DepthClass c : depth_classes(one)) EXPECT_EQ(c, DepthClass::none);
}

TEST(PeriodFit, ExactTimesGiveTheLineAndZeroScatter) {
  const std::vector<double> times = {10.0, 12.5, 15.0, 17.5, 22.5};
  const std::vector<double> cycles = {0, 1, 2, 3, 5};
  const PeriodFit fit = fit_period(times, cycles, {}, false);
  ASSERT_TRUE(fit.fitted);
  EXPECT_DOUBLE_EQ(fit.epoch, 10.0);
  EXPECT_DOUBLE_EQ(fit.period, 2.5);
  EXPECT_NEAR(fit.sigma_period, 0.0, 1e-12);
  EXPECT_EQ(fit.dips, 5u);
}

TEST(PeriodFit, WeightsAndSigmasByHand) {
  // Three times at cycles 0, 1, 2 with residuals +d, -2d, +d about the line
  // 0 + 1 E: the least-squares line is still P = 1, T0 = 0; with sigma s on
  // each, var(P) = s^2 / sum (E - 1)^2 = s^2 / 2, var(T0) = s^2 (1/3 + 1/2),
  // chi^2 = 6 d^2 / s^2 on one degree of freedom.
  const double d = 0.01, s = 0.02;
  const std::vector<double> times = {0.0 + d, 1.0 - 2 * d, 2.0 + d};
  const std::vector<double> cycles = {0, 1, 2};
  const std::vector<double> sigmas = {s, s, s};
  const PeriodFit fit = fit_period(times, cycles, sigmas, false);
  ASSERT_TRUE(fit.fitted);
  EXPECT_NEAR(fit.period, 1.0, 1e-12);
  EXPECT_NEAR(fit.epoch, 0.0, 1e-12);
  EXPECT_NEAR(fit.chi2_per_dof, 6 * d * d / (s * s), 1e-9);
  // chi^2/dof = 1.5 > 1: the sigmas widened by its square root.
  EXPECT_NEAR(fit.sigma_period, std::sqrt(1.5 * s * s / 2), 1e-12);
  EXPECT_NEAR(fit.sigma_epoch, std::sqrt(1.5 * s * s * (1.0 / 3 + 1.0 / 2)), 1e-12);
  // Equal weights: the scatter, RSS / dof = 6 d^2, stands for s^2.
  const PeriodFit equal = fit_period(times, cycles, {}, false);
  EXPECT_NEAR(equal.sigma_period, std::sqrt(6 * d * d / 2), 1e-12);
}

TEST(PeriodFit, AKnownPeriodWithinItsSigmaAndAChangeFound) {
  std::mt19937_64 generator(11);
  std::normal_distribution<double> normal;
  const double p = 0.7312345, t0 = 1700000000.25, jitter = 1e-3;
  int within = 0;
  for (int record = 0; record < 200; ++record) {
    std::vector<double> times, cycles, sigmas;
    for (int e = 0; e < 80; ++e) {
      if (e % 7 == 3) continue;  // missing dips
      times.push_back(t0 + p * e + jitter * normal(generator));
      cycles.push_back(e);
      sigmas.push_back(jitter);
    }
    const std::optional<double> estimate = estimate_period(times);
    ASSERT_TRUE(estimate);
    EXPECT_NEAR(*estimate, p, 1e-4);
    const PeriodFit fit = fit_period(times, cycles, sigmas, false);
    if (std::fabs(fit.period - p) <= 3 * fit.sigma_period) ++within;
  }
  EXPECT_GE(within, 195);
  // A period that lengthens: the quadratic term comes out many sigmas from 0.
  std::vector<double> times, cycles;
  for (int e = 0; e < 100; ++e) {
    times.push_back(t0 + p * e + 2e-5 * e * e + jitter * normal(generator));
    cycles.push_back(e);
  }
  const PeriodFit fit = fit_period(times, cycles, {}, true);
  ASSERT_TRUE(fit.fitted);
  EXPECT_NEAR(fit.change, 2e-5, 3 * fit.sigma_change);
  EXPECT_GT(fit.change / fit.sigma_change, 20.0);
}

TEST(PeriodFit, ThePeriodOfARecordMissingMostDips) {
  // Three dips in five missing at random: most steps span two periods or
  // more, and the median step alone would give twice the period.
  std::mt19937_64 generator(9);
  std::uniform_real_distribution<double> uniform;
  std::normal_distribution<double> normal;
  std::vector<double> times;
  for (int e = 0; e < 300; ++e) {
    if (uniform(generator) < 0.6) continue;
    times.push_back(40.0 * e + 0.05 * normal(generator));
  }
  const std::optional<double> period = estimate_period(times);
  ASSERT_TRUE(period);
  EXPECT_NEAR(*period, 40.0, 0.01);
}

TEST(PeriodFit, CyclesOfTheShallowClassFallOnHalves) {
  EXPECT_EQ(cycle_of(10.0 + 2.5 * 3 + 1.25, 10.0, 2.5, 0.5), 3.5);
  EXPECT_EQ(cycle_of(10.0 + 2.5 * 3 + 0.2, 10.0, 2.5, 1.0), 3.0);
  EXPECT_EQ(cycle_of(10.0 - 2.5 * 2, 10.0, 2.5, 1.0), -2.0);
}

TEST(PeriodFit, TooFewTimesAreNoFit) {
  EXPECT_FALSE(fit_period(std::vector<double>{1.0, 2.0}, std::vector<double>{0, 1}, {}, false).fitted);
  EXPECT_FALSE(fit_period(std::vector<double>{1.0, 2.0, 3.0}, std::vector<double>{0, 1, 2}, {}, true).fitted);
  EXPECT_FALSE(
      fit_period(std::vector<double>{1.0, 1.1, 1.2}, std::vector<double>{4, 4, 4}, {}, false).fitted);
  EXPECT_FALSE(estimate_period(std::vector<double>{1.0, 2.0}));
}

}  // namespace
}  // namespace kav::dips
