// SPDX-License-Identifier: MIT
// The noise of a series measured on its values alone, past the smooth signal:
// high-order differences of neighbours cancel a smooth signal to within its
// high derivatives, where the residuals of a smoother keep all that the
// smoother misses of a sharp dip. A lag-one and a lag-two difference of the
// same order see an AR(1) noise's correlation differently and the smooth
// signal hardly at all, which gives that correlation.
#pragma once

#include <cstddef>
#include <span>

namespace kav::assessment {

// The order of the differences: a signal whose fifth derivative is small
// over ten samples cancels.
inline constexpr int DIFFERENCE_ORDER = 5;

struct DifferenceNoise {
  bool measured = false;  // false: too few values, the fields below mean nothing
  double phi = 0.0;       // lag-one correlation of the noise, taken as AR(1)
  double sigma = 0.0;     // its standard deviation
};

// The noise of x (ordered by time); `scratch` has room for x.size() floats.
DifferenceNoise difference_noise(std::span<const float> x, float* scratch);

// The variance of the DIFFERENCE_ORDER-th difference of an AR(1) noise of
// unit variance whose correlation between the differenced samples is rho.
double difference_variance(double rho);

}  // namespace kav::assessment
