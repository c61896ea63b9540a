// SPDX-License-Identifier: MIT
#include "dips/dip_windows.h"

#include <algorithm>

#include "common/capacity.h"
#include "kav/types.h"

namespace kav::dips {

const Segment& segment_of(std::span<const Segment> segments, std::size_t i) {
  const auto found = std::partition_point(segments.begin(), segments.end(),
                                          [i](const Segment& segment) { return segment.last < i; });
  return found == segments.end() ? segments.back() : *found;
}

namespace {

// Widened to the floor within the segment, then thinned.
void widen_and_thin(std::size_t first, std::size_t last, const Segment& segment, WindowRows& window) {
  bool before = true;
  while (last - first + 1 < TRIM_POINTS_MIN && (first > segment.first || last < segment.last)) {
    if ((before && first > segment.first) || last == segment.last) {
      --first;
    } else {
      ++last;
    }
    before = !before;
  }
  window.first = first;
  window.last = last;
  const std::size_t count = last - first + 1;
  window.every = (count + MAX_POINTS - 1) / MAX_POINTS;
}

}  // namespace

WindowRows predicted_window_rows(std::span<const double> t, double centre, double half_width,
                                 std::span<const Segment> segments, Cut& cut) {
  WindowRows window;
  cut = Cut::none;
  const double low = centre - half_width, high = centre + half_width;
  if (low < t.front()) cut = Cut::record_start;
  if (high > t.back()) cut = Cut::record_end;
  const std::size_t near = static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), centre) - t.begin());
  const Segment& segment = segment_of(segments, std::min(near, t.size() - 1));
  if (cut == Cut::none && low < t[segment.first]) cut = Cut::gap_before;
  if (cut == Cut::none && high > t[segment.last]) cut = Cut::gap_after;
  if (cut != Cut::none) {
    window.refused = true;
    return window;
  }
  const auto begin = t.begin() + static_cast<std::ptrdiff_t>(segment.first);
  const auto end = t.begin() + static_cast<std::ptrdiff_t>(segment.last + 1);
  const auto first = static_cast<std::size_t>(std::lower_bound(begin, end, low) - t.begin());
  const auto after = static_cast<std::size_t>(std::upper_bound(begin, end, high) - t.begin());
  if (after <= first) {
    window.refused = true;
    cut = Cut::gap_after;
    return window;
  }
  widen_and_thin(first, after - 1, segment, window);
  return window;
}

WindowRows dip_window_rows(std::span<const double> t, const FoundDip& dip, const Segment& segment) {
  WindowRows window;
  if (dip.cut != Cut::none) {
    window.refused = true;
    return window;
  }
  const double width = t[dip.foot_end] - t[dip.foot_begin];
  const double low = t[dip.foot_begin] - static_cast<double>(TRIM_MARGIN_DEFAULT) * width;
  const double high = t[dip.foot_end] + static_cast<double>(TRIM_MARGIN_DEFAULT) * width;
  const auto begin = t.begin() + static_cast<std::ptrdiff_t>(segment.first);
  const auto end = t.begin() + static_cast<std::ptrdiff_t>(segment.last + 1);
  std::size_t first = static_cast<std::size_t>(std::lower_bound(begin, end, low) - t.begin());
  std::size_t last = static_cast<std::size_t>(std::upper_bound(begin, end, high) - t.begin()) - 1;
  first = std::min(first, dip.foot_begin);
  last = std::max(last, dip.foot_end);
  widen_and_thin(first, last, segment, window);
  return window;
}

}  // namespace kav::dips
