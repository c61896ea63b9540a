// SPDX-License-Identifier: MIT
// Marks that the overview and the zoom both draw.
#include <algorithm>
#include <cmath>

#include "picture/svg_parts.h"

namespace kav::picture {

void write_error_band(SvgStream& svg, const Box& frame, const LinearScale& t_scale,
                      const CentroidResults& results) {
  // The band may reach far beyond the frame: it is cut to the frame here, so
  // that no coordinate grows without bound.
  const double to = results.extremum_opt;
  const double error = std::fabs(static_cast<double>(results.error_opt));
  const double centre = t_scale.to_pixel(to);
  const double half_width = std::max(centre - t_scale.to_pixel(to - error), MIN_BAND_WIDTH / 2.0);
  const auto inside = [&](double x) { return std::clamp(x, frame.left, frame.right); };
  const double from = inside(centre - half_width);
  const double to_x = inside(centre + half_width);
  svg.format("<rect class=\"error-band\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n", from,
             frame.top, to_x - from, frame.height());
}

void write_smoothed_signal(SvgStream& svg, const LinearScale& t_scale, const LinearScale& x_scale,
                           const AnalysisData& data) {
  // A grid point belongs to the line when the segment before or after it
  // reaches the visible range; the zoom thus writes a few vertices, not all.
  const AxisRange& range = t_scale.domain();
  const auto reaches = [&](int from, int to) {
    return double{data.grid_y(to)} >= range.low && double{data.grid_y(from)} <= range.high;
  };
  svg.raw("<polyline class=\"smoothed\" points=\"");
  bool first = true;
  for (int i = 1; i <= data.point_count; ++i) {
    const bool wanted =
        (i > 1 && reaches(i - 1, i)) || (i < data.point_count && reaches(i, i + 1)) || data.point_count == 1;
    if (!wanted) continue;
    svg.format("%s%.2f,%.2f", first ? "" : " ", t_scale.to_pixel(data.grid_y(i)),
               x_scale.to_pixel(data.grid_s(i)));
    first = false;
  }
  svg.raw("\"/>\n");
}

void write_centroids(SvgStream& svg, const LinearScale& t_scale, const LinearScale& x_scale,
                     const AnalysisData& data, double radius) {
  svg.raw("<g class=\"centroids\">\n");
  for (int k = 1; k <= data.level_count; ++k) {
    svg.format("<circle class=\"centroid\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.1f\"/>\n",
               t_scale.to_pixel(data.level_centroid(k)), x_scale.to_pixel(data.level_s(k)), radius);
  }
  svg.raw("</g>\n");
}

void write_vertical_line(SvgStream& svg, const Box& frame, const char* css_class, double x) {
  svg.format("<line class=\"%s\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", css_class, x,
             frame.top, x, frame.bottom);
}

}  // namespace kav::picture
