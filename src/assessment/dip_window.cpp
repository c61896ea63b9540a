// SPDX-License-Identifier: MIT
// Trimming a series to its dip (kav/assessment.h states the rule).
//
// The dip is found on a running median because one noisy sample must neither
// end the dip early nor start it far out on the baseline; a median keeps the
// flanks where they are, which a moving average would spread.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "assessment/assessment.h"
#include "assessment/running_median.h"
#include "assessment/saturated_float.h"
#include "common/floating_point_mode.h"

namespace kav {
namespace {

using extended = long double;

// Half the running median's span: about sqrt(n) / 2 samples, capped so that
// the cost stays linear in the length.
std::size_t median_half_span(std::size_t n) {
  const auto root = static_cast<std::size_t>(std::sqrt(static_cast<double>(n)));
  return std::clamp<std::size_t>(root / 2, 1, assessment::RUNNING_MEDIAN_HALF_SPAN_MAX);
}

// The lower middle of values (reordered): a value of the series itself.
float lower_median(std::vector<float>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

void require_series(std::span<const float> t, std::span<const float> x) {
  if (t.size() != x.size()) throw std::invalid_argument("t and x must have the same length");
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!std::isfinite(t[i]) || !std::isfinite(x[i])) {
      throw std::invalid_argument("pair " + std::to_string(i) + " is not a pair of finite numbers");
    }
  }
}

}  // namespace

namespace assessment {

DipBounds dip_bounds(const DipWindow& window, float margin) {
  const extended width = static_cast<extended>(window.dip_end) - window.dip_begin;
  return {saturated_float(window.dip_begin - margin * width),
          saturated_float(window.dip_end + margin * width)};
}

DipWindow find_dip_window(std::span<const float> t, std::span<const float> x, float margin) {
  const FloatingPointMode mode;
  require_series(t, x);
  if (!std::isfinite(margin) || margin < 0.0f) throw std::invalid_argument("margin must be finite and >= 0");
  const std::size_t n = t.size();
  DipWindow window;
  if (n == 0) return window;
  window.begin = *std::min_element(t.begin(), t.end());
  window.end = *std::max_element(t.begin(), t.end());
  window.dip_begin = window.begin;
  window.dip_end = window.end;
  window.kept = n;
  if (n < 3) return window;

  // The series in time order (ties keep their order), and its running median.
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // A series already in time order (as an analysis holds it) is its own
  // stable order: no index would move.
  if (!std::is_sorted(t.begin(), t.end())) {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return t[a] < t[b]; });
  }
  const std::size_t half = median_half_span(n);
  std::vector<float> in_order(n);
  for (std::size_t i = 0; i < n; ++i) in_order[i] = x[order[i]];
  std::vector<float> smooth(n);
  assessment::running_lower_median(in_order, half, smooth);

  // 1. Baseline and bottom.
  const std::size_t end_count = std::max<std::size_t>(3, n / 16);
  std::vector<float> ends(smooth.begin(), smooth.begin() + static_cast<std::ptrdiff_t>(end_count));
  const float first_end = lower_median(ends);
  ends.assign(smooth.end() - static_cast<std::ptrdiff_t>(end_count), smooth.end());
  const float last_end = lower_median(ends);
  window.start_level = first_end;
  window.end_level = last_end;
  window.baseline = std::min(first_end, last_end);
  const auto lowest =
      static_cast<std::size_t>(std::min_element(smooth.begin(), smooth.end()) - smooth.begin());
  window.bottom = smooth[lowest];
  // The higher end's flat part: on its side of the bottom, within the
  // level fraction of its own depth.
  {
    const bool start_higher = first_end >= last_end;
    const float high = start_higher ? first_end : last_end;
    const auto near_high =
        static_cast<float>(TRIM_LEVEL_FRACTION * (static_cast<extended>(high) - window.bottom));
    std::size_t flat = 0;
    for (std::size_t i = start_higher ? 0 : lowest; i < (start_higher ? lowest : n); ++i) {
      if (std::fabs(smooth[i] - high) <= near_high) ++flat;
    }
    window.upper_share = static_cast<float>(flat) / static_cast<float>(n);
  }
  if (!(window.bottom < window.baseline)) return window;

  // 2. The level, 3. the crossings on either side of the bottom.
  const extended depth = static_cast<extended>(window.baseline) - window.bottom;
  const auto level = static_cast<float>(window.baseline - TRIM_LEVEL_FRACTION * depth);
  std::size_t first = lowest;
  while (first > 0 && smooth[first] < level) --first;
  std::size_t last = lowest;
  while (last + 1 < n && smooth[last] < level) ++last;
  const auto near_baseline = static_cast<float>(TRIM_LEVEL_FRACTION * depth);
  std::size_t on_baseline = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if ((i < first || i > last) && std::fabs(smooth[i] - window.baseline) <= near_baseline) ++on_baseline;
  }
  window.baseline_share = static_cast<float>(on_baseline) / static_cast<float>(n);
  const float dip_begin = t[order[first]];
  const float dip_end = t[order[last]];

  // 4. Widened by the margin.
  window.dip_begin = dip_begin;
  window.dip_end = dip_end;
  // No structured binding: clang 14 cannot capture one in the lambdas.
  const DipBounds bounds = dip_bounds(window, margin);
  const auto inside = [&](float time) { return bounds.begin <= time && time <= bounds.end; };
  if (std::count_if(t.begin(), t.end(), inside) < 3) {
    window.dip_begin = window.begin;
    window.dip_end = window.end;
    return window;
  }
  window.found = true;

  // 5. The floor: the window's first and last pair in time order, moved out.
  std::size_t low = first;
  while (low > 0 && bounds.begin <= t[order[low - 1]]) --low;
  std::size_t high = last;
  while (high + 1 < n && t[order[high + 1]] <= bounds.end) ++high;
  window.widened = high - low + 1 < TRIM_POINTS_MIN;
  bool before = true;
  while (high - low + 1 < TRIM_POINTS_MIN && (low > 0 || high + 1 < n)) {
    if ((before && low > 0) || high + 1 == n) {
      --low;
    } else {
      ++high;
    }
    before = !before;
  }
  window.begin = window.widened ? t[order[low]] : std::max(bounds.begin, window.begin);
  window.end = window.widened ? t[order[high]] : std::min(bounds.end, window.end);
  window.kept = static_cast<std::size_t>(std::count_if(
      t.begin(), t.end(), [&](float time) { return window.begin <= time && time <= window.end; }));
  return window;
}

std::size_t trim_to_dip(std::span<const float> t, std::span<const float> x, std::span<float> kept_t,
                        std::span<float> kept_x, float margin) {
  const FloatingPointMode mode;
  const DipWindow window = find_dip_window(t, x, margin);
  if (kept_t.size() < window.kept || kept_x.size() < window.kept) {
    throw std::invalid_argument("kept_t and kept_x are too short for the pairs kept");
  }
  std::size_t count = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (window.begin <= t[i] && t[i] <= window.end) {
      kept_t[count] = t[i];
      kept_x[count] = x[i];
      ++count;
    }
  }
  return count;
}

}  // namespace assessment
}  // namespace kav
