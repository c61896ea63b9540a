#include "plot/plot_layout.h"

#include <algorithm>

namespace kav::plot {
namespace {

// Room between the outermost marks and the frame, as a share of the span.
constexpr double MARGIN_FRACTION = 0.05;

struct Extent {
  double low;
  double high;
  void include(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
};

}  // namespace

PlotLayout plot_layout(const RunData& data) {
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

  return PlotLayout{
      LinearScale(padded_range(t.low, t.high, MARGIN_FRACTION), PLOT_FRAME.left, PLOT_FRAME.right),
      LinearScale(padded_range(x.low, x.high, MARGIN_FRACTION), PLOT_FRAME.bottom, PLOT_FRAME.top),
  };
}

}  // namespace kav::plot
