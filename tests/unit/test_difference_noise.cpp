// SPDX-License-Identifier: MIT
// The noise of a series from its high-order differences: the bootstrap's
// measure of the noise past what its smoothed model misses of a sharp dip.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "assessment/difference_noise.h"

namespace kav::assessment {
namespace {

// A smooth dip (a quartic polynomial bowl between two flat stretches would
// have kinks; a Gaussian has none) plus AR(1) noise of `sigma`.
std::vector<float> noisy_dip(int n, double width, double sigma, double correlation, unsigned seed) {
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<float> x;
  double noise = sigma * normal(engine);
  for (int i = 0; i < n; ++i) {
    const double u = (i - 0.5 * n) / width;
    x.push_back(static_cast<float>(1.0 - std::exp(-u * u) + noise));
    noise = correlation * noise + sigma * std::sqrt(1.0 - correlation * correlation) * normal(engine);
  }
  return x;
}

TEST(DifferenceNoise, VarianceOfTheDifferences) {
  EXPECT_DOUBLE_EQ(difference_variance(0.0), 252.0);  // the sum of C(5, j)^2, C(10, 5)
  EXPECT_NEAR(difference_variance(1.0), 0.0, 1e-9);   // the weights sum to 0: a constant cancels
  EXPECT_GT(difference_variance(-0.5), difference_variance(0.0));
}

// The noise found under a dip whose own differences, at these widths, are
// far above the noise at lag one of a low-order difference: a first
// difference, a wrong weight's sign, a lag two taken as one or a wrong
// Gaussian factor of the trimmed mean each miss sigma or phi by far more.
TEST(DifferenceNoise, FindsTheNoiseUnderASmoothDip) {
  struct Case {
    double width, sigma, correlation;
  };
  for (const Case& c : {Case{60.0, 1e-3, 0.0}, Case{60.0, 1e-3, 0.7}, Case{30.0, 1e-2, 0.0},
                        Case{30.0, 1e-2, 0.5}, Case{60.0, 0.1, 0.0}}) {
    std::vector<double> sigmas, phis;
    for (unsigned seed = 0; seed < 9; ++seed) {
      const std::vector<float> x = noisy_dip(512, c.width, c.sigma, c.correlation, seed);
      std::vector<float> scratch(x.size());
      const DifferenceNoise noise = difference_noise(x, scratch.data());
      ASSERT_TRUE(noise.measured);
      sigmas.push_back(noise.sigma);
      phis.push_back(noise.phi);
    }
    std::nth_element(sigmas.begin(), sigmas.begin() + 4, sigmas.end());
    std::nth_element(phis.begin(), phis.begin() + 4, phis.end());
    EXPECT_NEAR(sigmas[4] / c.sigma, 1.0, 0.2) << c.width << " " << c.sigma << " " << c.correlation;
    EXPECT_NEAR(phis[4], c.correlation, 0.15) << c.width << " " << c.sigma << " " << c.correlation;
  }
}

TEST(DifferenceNoise, TooFewValuesTiesAndAPolynomial) {
  std::vector<float> scratch(64);
  const std::vector<float> short_series(2 * DIFFERENCE_ORDER + 7, 1.0f);
  EXPECT_FALSE(difference_noise(short_series, scratch.data()).measured);
  const std::vector<float> ties(40, 3.0f);
  const DifferenceNoise flat = difference_noise(ties, scratch.data());
  EXPECT_TRUE(flat.measured);
  EXPECT_EQ(flat.sigma, 0.0);
  // A cubic of small integers is exact in float: its fifth differences are 0.
  std::vector<float> cubic;
  for (int i = 0; i < 40; ++i) cubic.push_back(static_cast<float>((i - 20) * (i - 20) * (i - 5)));
  EXPECT_EQ(difference_noise(cubic, scratch.data()).sigma, 0.0);
  // Values near the float range's end give a finite figure.
  std::vector<float> extreme;
  for (int i = 0; i < 40; ++i) extreme.push_back(i % 2 ? 3.0e38f : -3.0e38f);
  EXPECT_TRUE(std::isfinite(difference_noise(extreme, scratch.data()).sigma));
}

}  // namespace
}  // namespace kav::assessment
