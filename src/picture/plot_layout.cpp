// SPDX-License-Identifier: MIT
#include "picture/plot_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/capacity.h"

namespace kav::picture {
namespace {

// Room between the outermost marks and the frame, as a share of the span.
constexpr double MARGIN_FRACTION = 0.05;
// The zoom reaches this much beyond the farthest of To(.5), the band's edges
// and the bulk of the centroids, so that none of them sits on the frame.
constexpr double ZOOM_MARGIN = 1.25;
// The share of the centroids the zoom window holds at least; the rest are
// the scattered centroids of the lowest levels, drawn clipped.
constexpr double ZOOM_CENTROID_SHARE = 0.8;
// The zoom magnifies the overview's time span at most this many times: a
// window for a run whose centroids all coincide.
constexpr double ZOOM_MAX_MAGNIFICATION = 5000.0;

struct Extent {
  double low;
  double high;
  void include(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
};

// The distance from `to` within which the given share of the centroids of
// both kinds lie: (y1 + y2) / 2 about To(.5), and the centroids at t(*)
// about To.
double centroid_reach(const AnalysisData& data, double share) {
  std::array<double, 2 * MAX_POINTS> distances;
  std::size_t count = 0;
  const double t_opt = data.centroids.t_opt;
  for (int k = 1; k <= data.level_count; ++k) {
    const double y1 = data.level_y1(k);
    const double y2 = data.level_y2(k);
    distances[count++] = std::fabs(static_cast<double>(data.level_centroid(k)) -
                                   static_cast<double>(data.centroids.extremum_sym));
    distances[count++] = std::fabs(y2 + t_opt * (y1 - y2) - static_cast<double>(data.centroids.extremum_opt));
  }
  if (count == 0) return 0.0;
  const std::size_t rank =
      std::min(count - 1, static_cast<std::size_t>(std::ceil(share * static_cast<double>(count))) - 1);
  std::nth_element(distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(rank),
                   distances.begin() + static_cast<std::ptrdiff_t>(count));
  return distances[rank];
}

AxisRange zoom_time_range(const AnalysisData& data, const AxisRange& overview) {
  const CentroidResults& results = data.centroids;
  const double to = results.extremum_opt;
  double reach = std::fabs(static_cast<double>(results.error_opt));
  reach = std::max(reach, std::fabs(static_cast<double>(results.extremum_sym) - to));
  reach = std::max(reach, centroid_reach(data, ZOOM_CENTROID_SHARE));
  double half_width = reach * ZOOM_MARGIN;
  half_width = std::max(half_width, overview.span() / ZOOM_MAX_MAGNIFICATION);
  // Wider than the overview would show nothing more.
  half_width = std::min(half_width, overview.span() / 2.0);
  return {to - half_width, to + half_width};
}

AxisRange zoom_level_range(const AnalysisData& data) {
  Extent levels{data.level_s(1), data.level_s(1)};
  for (int k = 2; k <= data.level_count; ++k) levels.include(data.level_s(k));
  return padded_range(levels.low, levels.high, 2 * MARGIN_FRACTION);
}

}  // namespace

PlotLayout plot_layout(const AnalysisData& data) {
  // The pairs are sorted by time.
  Extent t{data.series_t(1), data.series_t(data.point_count)};
  t.include(data.centroids.extremum_opt);
  t.include(data.centroids.extremum_sym);

  Extent x{data.series_x(1), data.series_x(1)};
  for (int i = 1; i <= data.point_count; ++i) {
    t.include(data.grid_y(i));
    x.include(data.series_x(i));
    x.include(data.grid_s(i));
  }

  const AxisRange overview_t = padded_range(t.low, t.high, MARGIN_FRACTION);
  return PlotLayout{
      LinearScale(overview_t, PLOT_FRAME.left, PLOT_FRAME.right),
      LinearScale(padded_range(x.low, x.high, MARGIN_FRACTION), PLOT_FRAME.bottom, PLOT_FRAME.top),
      LinearScale(zoom_time_range(data, overview_t), ZOOM_FRAME.left, ZOOM_FRAME.right),
      LinearScale(zoom_level_range(data), ZOOM_FRAME.bottom, ZOOM_FRAME.top),
  };
}

}  // namespace kav::picture
