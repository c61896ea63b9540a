// SPDX-License-Identifier: MIT
#include "dips/period_fit.h"

#include <algorithm>
#include <cmath>

namespace kav::dips {
namespace {

using extended = long double;

// Solves the symmetric system m * a = v (size 2 or 3) by Gauss-Jordan with
// partial pivoting; inverse receives m's inverse. False when singular.
bool solve(int size, extended m[3][3], extended v[3], extended a[3], extended inverse[3][3]) {
  extended work[3][7] = {};
  for (int i = 0; i < size; ++i) {
    for (int j = 0; j < size; ++j) work[i][j] = m[i][j];
    for (int j = 0; j < size; ++j) work[i][size + j] = i == j ? 1.0L : 0.0L;
    work[i][2 * size] = v[i];
  }
  const int columns = 2 * size + 1;
  for (int c = 0; c < size; ++c) {
    int pivot = c;
    for (int r = c + 1; r < size; ++r) {
      if (std::fabs(work[r][c]) > std::fabs(work[pivot][c])) pivot = r;
    }
    if (!(std::fabs(work[pivot][c]) > 0.0L)) return false;
    for (int j = 0; j < columns; ++j) std::swap(work[c][j], work[pivot][j]);
    const extended divisor = work[c][c];
    for (int j = 0; j < columns; ++j) work[c][j] /= divisor;
    for (int r = 0; r < size; ++r) {
      if (r == c) continue;
      const extended factor = work[r][c];
      for (int j = 0; j < columns; ++j) work[r][j] -= factor * work[c][j];
    }
  }
  for (int i = 0; i < size; ++i) {
    a[i] = work[i][2 * size];
    for (int j = 0; j < size; ++j) inverse[i][j] = work[i][size + j];
  }
  return true;
}

}  // namespace

PeriodFit fit_period(std::span<const double> times, std::span<const double> cycles,
                     std::span<const double> sigmas, bool quadratic) {
  PeriodFit fit;
  fit.quadratic = quadratic;
  fit.weighted = !sigmas.empty();
  const int size = quadratic ? 3 : 2;
  const std::size_t n = times.size();
  fit.dips = n;
  if (n < static_cast<std::size_t>(size) + 1 || cycles.size() != n || (fit.weighted && sigmas.size() != n)) {
    return fit;
  }
  // About the first time, so that the sums keep the digits of the differences.
  const extended origin = times[0];
  extended m[3][3] = {}, v[3] = {};
  for (std::size_t i = 0; i < n; ++i) {
    const extended w = fit.weighted ? 1.0L / (static_cast<extended>(sigmas[i]) * sigmas[i]) : 1.0L;
    const extended e = cycles[i];
    const extended basis[3] = {1.0L, e, e * e};
    const extended y = static_cast<extended>(times[i]) - origin;
    for (int r = 0; r < size; ++r) {
      for (int c = 0; c < size; ++c) m[r][c] += w * basis[r] * basis[c];
      v[r] += w * basis[r] * y;
    }
  }
  extended a[3] = {}, inverse[3][3] = {};
  if (!solve(size, m, v, a, inverse)) return fit;
  extended chi2 = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    const extended w = fit.weighted ? 1.0L / (static_cast<extended>(sigmas[i]) * sigmas[i]) : 1.0L;
    const extended e = cycles[i];
    const extended model = a[0] + a[1] * e + (quadratic ? a[2] * e * e : 0.0L);
    const extended residual = static_cast<extended>(times[i]) - origin - model;
    chi2 += w * residual * residual;
  }
  const extended dof = static_cast<extended>(n - static_cast<std::size_t>(size));
  const extended per_dof = chi2 / dof;
  const extended scale = fit.weighted ? std::max(1.0L, per_dof) : per_dof;
  fit.chi2_per_dof = fit.weighted ? static_cast<double>(per_dof) : 1.0;
  fit.epoch = static_cast<double>(origin + a[0]);
  fit.period = static_cast<double>(a[1]);
  fit.change = quadratic ? static_cast<double>(a[2]) : 0.0;
  fit.sigma_epoch = static_cast<double>(std::sqrt(scale * inverse[0][0]));
  fit.sigma_period = static_cast<double>(std::sqrt(scale * inverse[1][1]));
  fit.sigma_change = quadratic ? static_cast<double>(std::sqrt(scale * inverse[2][2])) : 0.0;
  fit.fitted = std::isfinite(fit.period) && std::isfinite(fit.sigma_period);
  return fit;
}

double cycle_of(double time, double epoch, double period, double step) {
  return std::round((time - epoch) / period / step) * step;
}

std::optional<double> estimate_period(std::span<const double> times) {
  if (times.size() < 3) return std::nullopt;
  std::vector<double> steps;
  for (std::size_t i = 1; i < times.size(); ++i) {
    if (times[i] > times[i - 1]) steps.push_back(times[i] - times[i - 1]);
  }
  if (steps.empty()) return std::nullopt;
  // Where dips are missing, a step spans several periods: the steps are
  // (nearly) whole multiples of the period. The lower quartile is one period
  // as long as a quarter of the steps are; each step divided by its multiple
  // of it, the median of those is the first period.
  const auto quartile = steps.begin() + static_cast<std::ptrdiff_t>((steps.size() - 1) / 4);
  std::nth_element(steps.begin(), quartile, steps.end());
  const double shortest = *quartile;
  for (double& step : steps) step /= std::max(1.0, std::round(step / shortest));
  const auto middle = steps.begin() + static_cast<std::ptrdiff_t>((steps.size() - 1) / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  double period = *middle;
  // Rounded cycles, refitted: each pass extends how far the cycles count
  // right, as the period's error shrinks with the span fitted.
  std::vector<double> cycles(times.size());
  for (int pass = 0; pass < 32; ++pass) {
    bool changed = false;
    for (std::size_t i = 0; i < times.size(); ++i) {
      const double cycle = cycle_of(times[i], times[0], period, 1.0);
      changed = changed || cycle != cycles[i];
      cycles[i] = cycle;
    }
    if (!changed && pass > 0) break;
    const PeriodFit fit = fit_period(times, cycles, {}, false);
    if (!fit.fitted || !(fit.period > 0.0)) break;
    period = fit.period;
  }
  return period;
}

}  // namespace kav::dips
