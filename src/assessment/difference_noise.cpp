// SPDX-License-Identifier: MIT
// The noise of a series from its high-order differences (difference_noise.h).
//
// D_k x_i = sum over j of (-1)^j C(d, j) x_(i + j k), d = DIFFERENCE_ORDER,
// for the lags k = 1 and 2. On an AR(1) noise of variance s^2 and lag-one
// correlation phi, D_k has the variance s^2 V(phi^k), V(rho) = sum over j, l
// of b_j b_l rho^|j - l| with b_j = (-1)^j C(d, j). Their ratio
// V(phi^2) / V(phi) grows with phi (from 0.03 at phi = -0.9 to 2 at 0.98), so
// the ratio of the two variances seen gives phi, and the lag-one variance
// over V(phi) gives s^2.
//
// Each variance is a trimmed mean of squares: the smallest TRIM_KEEP of them,
// over that mean's value for a Gaussian (TRIMMED_GAUSSIAN). Where the signal
// is sharp (a contact, a gap in the times) the differences are large and few,
// and drop out.
#include "assessment/difference_noise.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "assessment/saturated_float.h"

namespace kav::assessment {
namespace {

using extended = long double;

constexpr double TRIM_KEEP = 0.6;
// E[Z^2 | |Z| < z] for a standard Gaussian Z and P(|Z| < z) = TRIM_KEEP:
// (TRIM_KEEP - 2 z pdf(z)) / TRIM_KEEP.
constexpr double TRIMMED_GAUSSIAN = 0.21459367730979434;
// The fewest differences of lag two for which the ratio is taken.
constexpr std::size_t FEWEST_DIFFERENCES = 8;
constexpr double PHI_LOWEST = -0.9;
constexpr double PHI_HIGHEST = 0.98;

constexpr std::array<double, DIFFERENCE_ORDER + 1> binomial_weights() {
  std::array<double, DIFFERENCE_ORDER + 1> b{};
  b[0] = 1.0;
  for (std::size_t j = 1; j < b.size(); ++j)
    b[j] = -b[j - 1] * static_cast<double>(b.size() - j) / static_cast<double>(j);
  return b;
}
constexpr std::array<double, DIFFERENCE_ORDER + 1> WEIGHTS = binomial_weights();

// The trimmed mean of the squared differences of lag `lag` (0 if there are
// none); all of them where the trimmed ones are all 0 (a series of ties).
extended trimmed_square_mean(std::span<const float> x, std::size_t lag, float* scratch) {
  const std::size_t reach = lag * DIFFERENCE_ORDER;
  if (x.size() <= reach) return 0.0L;
  const std::size_t count = x.size() - reach;
  for (std::size_t i = 0; i < count; ++i) {
    extended difference = 0.0L;
    for (std::size_t j = 0; j <= DIFFERENCE_ORDER; ++j)
      difference += static_cast<extended>(WEIGHTS[j]) * x[i + j * lag];
    scratch[i] = saturated_float(difference * difference);  // floats near the range's end pass it
  }
  const auto kept =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(TRIM_KEEP * static_cast<double>(count))));
  std::nth_element(scratch, scratch + (kept - 1), scratch + count);
  extended sum = 0.0L;
  for (std::size_t i = 0; i < kept; ++i) sum += scratch[i];
  if (sum > 0.0L) return sum / static_cast<extended>(kept) / TRIMMED_GAUSSIAN;
  for (std::size_t i = kept; i < count; ++i) sum += scratch[i];
  return sum / static_cast<extended>(count);
}

}  // namespace

double difference_variance(double rho) {
  double sum = 0.0;
  for (std::size_t j = 0; j < WEIGHTS.size(); ++j) {
    for (std::size_t l = 0; l < WEIGHTS.size(); ++l)
      sum += WEIGHTS[j] * WEIGHTS[l] * std::pow(rho, static_cast<double>(j > l ? j - l : l - j));
  }
  return sum;
}

DifferenceNoise difference_noise(std::span<const float> x, float* scratch) {
  DifferenceNoise noise;
  if (x.size() < 2 * DIFFERENCE_ORDER + FEWEST_DIFFERENCES) return noise;
  const extended lag_one = trimmed_square_mean(x, 1, scratch);
  const extended lag_two = trimmed_square_mean(x, 2, scratch);
  noise.measured = true;
  if (!(lag_one > 0.0L)) return noise;  // a polynomial of low degree: no noise
  const double seen = static_cast<double>(lag_two / lag_one);
  const auto ratio = [](double phi) { return difference_variance(phi * phi) / difference_variance(phi); };
  double low = PHI_LOWEST;
  double high = PHI_HIGHEST;
  if (seen <= ratio(low)) {
    high = low;
  } else if (seen >= ratio(high)) {
    low = high;
  }
  for (int step = 0; step < 40 && high - low > 1e-6; ++step) {
    const double middle = 0.5 * (low + high);
    (ratio(middle) < seen ? low : high) = middle;
  }
  noise.phi = 0.5 * (low + high);
  noise.sigma = static_cast<double>(std::sqrt(lag_one / difference_variance(noise.phi)));
  return noise;
}

}  // namespace kav::assessment
