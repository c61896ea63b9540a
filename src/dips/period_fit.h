// SPDX-License-Identifier: MIT
// The period of a record's dips: cycle numbers, and the weighted
// least-squares fit T(E) = T0 + P * E (+ Q * E^2 with the quadratic term).
//
// Weights are 1 / sigma^2 where sigmas are given (the bootstrap's sigma_opt),
// equal otherwise. The parameters' sigmas come from the inverse of the
// normal matrix, scaled by chi^2 / dof where that exceeds 1 (the Birge
// ratio: residuals wider than the sigmas say widen the parameters'); with
// equal weights the scatter of the residuals is the only measure, and the
// scale is the residuals' variance (chi^2 / dof is then 1 by construction).
//
// Example: times 10.0, 12.5, 15.0, 17.5 at cycles 0..3 give T0 = 10,
// P = 2.5, residuals 0.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace kav::dips {

struct PeriodFit {
  bool fitted = false;
  bool quadratic = false;
  bool weighted = false;
  double epoch = 0.0, period = 0.0, change = 0.0;  // T0, P, Q
  double sigma_epoch = 0.0, sigma_period = 0.0, sigma_change = 0.0;
  std::size_t dips = 0;
  double chi2_per_dof = 0.0;
  double at(double cycle) const { return epoch + period * cycle + change * cycle * cycle; }
};

// Fits times (absolute) at their cycles; sigmas empty or one per time, each
// positive. Not fitted with fewer times than parameters plus one, or a
// singular system (all at one cycle).
PeriodFit fit_period(std::span<const double> times, std::span<const double> cycles,
                     std::span<const double> sigmas, bool quadratic);

// A first period from the times of one class (in time order): each step
// between consecutive times divided by the whole number of lower-quartile
// steps nearest to it (a step over a missing dip spans two periods), the
// median of those, then refined by fitting cycle numbers rounded from it
// until they no longer change. Nothing with fewer than three times.
std::optional<double> estimate_period(std::span<const double> times);

// The cycle of a time: (time - epoch) / period rounded to the nearest
// multiple of `step` (1 for the deep class, 0.5 for the other).
double cycle_of(double time, double epoch, double period, double step);

}  // namespace kav::dips
