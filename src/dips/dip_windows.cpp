// SPDX-License-Identifier: MIT
#include "dips/dip_windows.h"

#include <algorithm>

#include "common/capacity.h"
#include "kav/assessment.h"

namespace kav::dips {

const Segment& segment_of(std::span<const Segment> segments, std::size_t i) {
  const auto found = std::partition_point(segments.begin(), segments.end(),
                                          [i](const Segment& segment) { return segment.last < i; });
  return found == segments.end() ? segments.back() : *found;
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
  return window;
}

}  // namespace kav::dips
