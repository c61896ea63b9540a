// SPDX-License-Identifier: MIT
// Removing a baseline trend (kav/assessment.h states the rule).
//
// The line is fitted to the baseline on both sides of the dip, never to the
// dip: a fit to the whole window would tilt with an asymmetric dip and move
// its minimum. The sums are taken about the fitted pairs' mean time, where
// they are small, so that times far from zero lose nothing to cancellation.
#include <cstddef>
#include <stdexcept>

#include "assessment/assessment.h"
#include "assessment/saturated_float.h"
#include "common/floating_point_mode.h"

namespace kav::assessment {
namespace {

using extended = long double;

}  // namespace

BaselineLine detrend(std::span<const float> t, std::span<const float> x, std::span<float> detrended_x,
                     float margin) {
  const FloatingPointMode mode;
  const DipWindow window = find_dip_window(t, x, margin);
  if (detrended_x.size() < x.size()) throw std::invalid_argument("detrended_x is shorter than x");
  BaselineLine line;
  const std::size_t n = t.size();
  if (window.found) {
    // No structured binding: clang 14 cannot capture one in the lambda.
    const DipBounds bounds = dip_bounds(window, margin);
    const auto outside = [&](std::size_t i) { return t[i] < bounds.begin || t[i] > bounds.end; };
    extended time_sum = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
      if (!outside(i)) continue;
      (t[i] < bounds.begin ? line.before : line.after) += 1;
      time_sum += t[i];
    }
    if (line.before >= DETREND_SIDE_POINTS && line.after >= DETREND_SIDE_POINTS) {
      const extended count = static_cast<extended>(line.before + line.after);
      line.centre = static_cast<float>(time_sum / count);
      extended s_t = 0.0L, s_x = 0.0L, s_tt = 0.0L, s_tx = 0.0L;
      for (std::size_t i = 0; i < n; ++i) {
        if (!outside(i)) continue;
        const extended u = static_cast<extended>(t[i]) - line.centre;
        s_t += u;
        s_x += x[i];
        s_tt += u * u;
        s_tx += u * x[i];
      }
      const extended spread = count * s_tt - s_t * s_t;
      if (spread > 0.0L) {
        const extended slope = (count * s_tx - s_t * s_x) / spread;
        line.slope = saturated_float(slope);
        line.level = saturated_float((s_x - slope * s_t) / count);
        line.fitted = true;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Values near the float range's end stay finite.
    detrended_x[i] =
        line.fitted ? saturated_float(x[i] - (line.level + static_cast<extended>(line.slope) *
                                                               (static_cast<extended>(t[i]) - line.centre)))
                    : x[i];
  }
  if (!line.fitted) line = BaselineLine{false, 0.0f, 0.0f, 0.0f, line.before, line.after};
  return line;
}

}  // namespace kav::assessment
