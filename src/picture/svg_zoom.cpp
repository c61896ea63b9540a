// SPDX-License-Identifier: MIT
// The zoom panel under the overview: the level-set region around To, at a
// magnification where To, To(.5) and the band To +/- |e(To)| lie apart. It
// shows both kinds of centroids, whose means are the two extremum points:
// the symmetric ones (y1 + y2) / 2, whose mean is To(.5), and the ones at the
// optimal weight, y2 + t(*) (y1 - y2), whose mean is To.
#include <algorithm>
#include <cmath>

#include "picture/svg_parts.h"

namespace kav::picture {
namespace {

constexpr double LABEL_GAP = 4.0;
// A generous width of a band label ("+|e(To)|", 11 px): it decides whether
// the label fits beside the band's edge outside the band.
constexpr double BAND_LABEL_WIDTH = 52.0;
// Baselines: the extremum labels below the frame's top, the band labels
// above its bottom, the panel's heading above its top.
constexpr double EXTREMUM_LABEL_DROP = 15.0;
constexpr double BAND_LABEL_RISE = 8.0;
constexpr double HEADING_RISE = 26.0;

void write_optimal_centroids(SvgStream& svg, const PlotLayout& layout, const AnalysisData& data) {
  const double radius = ZOOM_OPTIMAL_CENTROID_RADIUS.for_count(data.level_count);
  const double t_opt = data.centroids.t_opt;
  svg.raw("<g class=\"optimal-centroids\">\n");
  for (int k = 1; k <= data.level_count; ++k) {
    const double y1 = data.level_y1(k);
    const double y2 = data.level_y2(k);
    svg.format("<circle class=\"optimal-centroid\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.1f\"/>\n",
               layout.zoom_t_scale.to_pixel(y2 + t_opt * (y1 - y2)),
               layout.zoom_x_scale.to_pixel(data.level_s(k)), radius);
  }
  svg.raw("</g>\n");
}

// "To" and "To(.5)" at the top of their lines, each on its own side of the
// other so that they never overlap: the left one reads leftwards.
void write_extremum_labels(SvgStream& svg, double to_x, double to_sym_x) {
  const double baseline = ZOOM_FRAME.top + EXTREMUM_LABEL_DROP;
  const bool to_is_left = to_x < to_sym_x;
  const auto label = [&](const char* css_class, const char* id, double x, bool left, const char* text) {
    svg.format("<text class=\"label %s\" id=\"%s\" x=\"%.2f\" y=\"%.2f\" text-anchor=\"%s\">%s</text>\n",
               css_class, id, left ? x - LABEL_GAP : x + LABEL_GAP, baseline, left ? "end" : "start", text);
  };
  label("label-opt", "zoom-label-to", to_x, to_is_left, "To");
  label("label-sym", "zoom-label-to-sym", to_sym_x, !to_is_left, "To(.5)");
}

// The band's edges as thin lines with their names near the bottom, outside
// the band where there is room and inside it otherwise.
void write_band_edges(SvgStream& svg, const PlotLayout& layout, const CentroidResults& results) {
  const double to = results.extremum_opt;
  const double error = std::fabs(static_cast<double>(results.error_opt));
  const double baseline = ZOOM_FRAME.bottom - BAND_LABEL_RISE;
  struct Edge {
    double x;
    int side;  // -1 left edge, +1 right edge
    const char* text;
  };
  const Edge edges[] = {{layout.zoom_t_scale.to_pixel(to - error), -1, "&#8722;|e(To)|"},
                        {layout.zoom_t_scale.to_pixel(to + error), +1, "+|e(To)|"}};
  for (const Edge& edge : edges) {
    if (edge.x < ZOOM_FRAME.left || edge.x > ZOOM_FRAME.right || error == 0.0) continue;
    svg.format("<line class=\"band-edge\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", edge.x,
               ZOOM_FRAME.top, edge.x, ZOOM_FRAME.bottom);
    const double room = edge.side < 0 ? edge.x - ZOOM_FRAME.left : ZOOM_FRAME.right - edge.x;
    const bool outside = room >= BAND_LABEL_WIDTH + LABEL_GAP;
    const bool to_left = outside == (edge.side < 0);
    svg.format("<text class=\"label label-band\" x=\"%.2f\" y=\"%.2f\" text-anchor=\"%s\">%s</text>\n",
               to_left ? edge.x - LABEL_GAP : edge.x + LABEL_GAP, baseline, to_left ? "end" : "start",
               edge.text);
  }
}

// The magnification against the overview, as the heading states it.
double magnification(const PlotLayout& layout) {
  return layout.t_scale.domain().span() / layout.zoom_t_scale.domain().span();
}

}  // namespace

void write_zoom_panel(SvgStream& svg, const PlotLayout& layout, const AnalysisData& data,
                      std::string_view t_name) {
  const double zoom = magnification(layout);
  svg.format(
      "<text class=\"panel-title\" x=\"%.2f\" y=\"%.2f\">Around To: the centroids of the level sets, t "
      "magnified %.*f&#215;</text>\n",
      ZOOM_FRAME.left, ZOOM_FRAME.top - HEADING_RISE, zoom < 10.0 ? 1 : 0, zoom);
  write_axes(svg, ZOOM_FRAME, layout.zoom_t_scale, layout.zoom_x_scale, t_name, "level");

  const CentroidResults& results = data.centroids;
  const double to_x = layout.zoom_t_scale.to_pixel(results.extremum_opt);
  const double to_sym_x = layout.zoom_t_scale.to_pixel(results.extremum_sym);
  svg.raw("<g class=\"zoom\" clip-path=\"url(#zoom-area)\">\n");
  write_error_band(svg, ZOOM_FRAME, layout.zoom_t_scale, results);
  write_band_edges(svg, layout, results);
  write_smoothed_signal(svg, layout.zoom_t_scale, layout.zoom_x_scale, data);
  write_optimal_centroids(svg, layout, data);
  write_centroids(svg, layout.zoom_t_scale, layout.zoom_x_scale, data,
                  ZOOM_CENTROID_RADIUS.for_count(data.level_count));
  write_vertical_line(svg, ZOOM_FRAME, "extremum-opt", to_x);
  write_vertical_line(svg, ZOOM_FRAME, "extremum-sym", to_sym_x);
  write_extremum_labels(svg, to_x, to_sym_x);
  svg.raw("</g>\n");
}

}  // namespace kav::picture
