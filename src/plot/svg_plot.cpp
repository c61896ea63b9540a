/*
 * Writes the whole SVG document from top to bottom into one stream. plot_layout first fixes the
 * scales that turn times and values into pixels, and the helpers below use them to place each kind
 * of mark. SVG paints in document order, so the order of calls in write_svg_plot decides what
 * covers what. Looks come from the style sheet by class name, while positions and circle radii are
 * written on the elements.
 */
#include "plot/svg_plot.h"

#include <algorithm>
#include <cmath>

#include "plot/plot_layout.h"
#include "plot/svg_parts.h"
#include "plot/svg_stream.h"

namespace kav::plot {
namespace {

// Most marks share a rule with their "key-" twin, so a change of colour reaches both. Level sets
// have separate rules, the key being thicker and opaque, and their colour must be changed in both.
// The ".dense .level-set" rule wins over the plain one because its selector is more specific.
constexpr std::string_view STYLE = R"(<style>
text { font-family: 'DejaVu Sans', Arial, sans-serif; fill: #222; }
.title { font-size: 15px; font-weight: bold; }
.tick-label { font-size: 11px; fill: #444; }
.axis-name { font-size: 13px; font-style: italic; }
.frame { fill: #fff; stroke: #777; }
.grid { stroke: #ececec; }
.tick { stroke: #777; }
.error-band, .key-error-band { fill: #d62728; fill-opacity: 0.15; stroke: none; }
.level-set { stroke: #e69f00; stroke-width: 1; stroke-opacity: 0.7; }
.dense .level-set { stroke-width: 0.6; }
.key-level-set { stroke: #e69f00; stroke-width: 2; }
.smoothed, .key-smoothed { fill: none; stroke: #1f5fa8; stroke-width: 1.8; stroke-linejoin: round; }
.point, .key-point { fill: #7f7f7f; fill-opacity: 0.75; stroke: none; }
.centroid, .key-centroid { fill: #a0522d; stroke: none; }
.extremum-opt, .key-extremum-opt { stroke: #d62728; stroke-width: 1.6; }
.extremum-sym, .key-extremum-sym { stroke: #2ca02c; stroke-width: 1.6; stroke-dasharray: 6 4; }
.legend-box { fill: #fff; stroke: #999; }
.legend-rule { stroke: #ccc; }
.legend-key, .legend-name { font-size: 12px; }
.legend-value { font-size: 12px; font-family: 'DejaVu Sans Mono', 'Courier New', monospace; }
</style>
)";

// Marks of a series of many points are drawn smaller and finer, so that
// they do not merge into one blot.
bool is_dense(int count) {
  // Exactly 100 marks still count as sparse; 101 are dense.
  return count > 100;
}

void write_error_band(SvgStream& svg, const PlotLayout& layout, const CentroidResults& results) {
  // The band may reach far beyond the frame: it is cut to the frame here, so
  // that no coordinate grows without bound.
  const double to = results.extremum_opt;
  // The absolute value keeps the left edge from passing the right one, which would give the
  // rectangle a negative width.
  const double error = std::fabs(static_cast<double>(results.error_opt));
  // With the frame running from 82 to 590, edges at -400 and 900 become 82 and 590, a width of
  // 508.
  const auto inside = [](double x) { return std::clamp(x, PLOT_FRAME.left, PLOT_FRAME.right); };
  const double from = inside(layout.t_scale.to_pixel(to - error));
  const double to_x = inside(layout.t_scale.to_pixel(to + error));
  svg.format("<rect class=\"error-band\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n", from,
             PLOT_FRAME.top, to_x - from, PLOT_FRAME.height());
}

void write_level_sets(SvgStream& svg, const PlotLayout& layout, const RunData& data) {
  // The "dense" class on the group thins all its lines through the style sheet. It depends on the
  // number of levels, not of points.
  svg.raw(is_dense(data.level_count) ? "<g class=\"level-sets dense\">\n" : "<g class=\"level-sets\">\n");
  // Indices in the run data start at 1 and include the count. Each level is a horizontal line at
  // its value, from one crossing time to the other.
  for (int k = 1; k <= data.level_count; ++k) {
    const double y = layout.x_scale.to_pixel(data.level_s(k));
    svg.format("<line class=\"level-set\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n",
               layout.t_scale.to_pixel(data.level_y1(k)), y, layout.t_scale.to_pixel(data.level_y2(k)), y);
  }
  svg.raw("</g>\n");
}

void write_smoothed_signal(SvgStream& svg, const PlotLayout& layout, const RunData& data) {
  svg.raw("<polyline class=\"smoothed\" points=\"");
  for (int i = 1; i <= data.point_count; ++i) {
    // The separator goes before every pair but the first, so the list has no stray space at either
    // end.
    svg.format("%s%.2f,%.2f", i == 1 ? "" : " ", layout.t_scale.to_pixel(data.grid_y(i)),
               layout.x_scale.to_pixel(data.grid_s(i)));
  }
  svg.raw("\"/>\n");
}

void write_points(SvgStream& svg, const PlotLayout& layout, const RunData& data) {
  const double radius = is_dense(data.point_count) ? 1.6 : 3.0;
  svg.raw("<g class=\"points\">\n");
  for (int i = 1; i <= data.point_count; ++i) {
    svg.format("<circle class=\"point\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.1f\"/>\n",
               layout.t_scale.to_pixel(data.series_t(i)), layout.x_scale.to_pixel(data.series_x(i)), radius);
  }
  svg.raw("</g>\n");
}

void write_centroids(SvgStream& svg, const PlotLayout& layout, const RunData& data) {
  const double radius = is_dense(data.level_count) ? 1.2 : 2.2;
  svg.raw("<g class=\"centroids\">\n");
  for (int k = 1; k <= data.level_count; ++k) {
    // The centroid of a level is the midpoint of its two ends: 2 and 5 give 3.5. Both are widened
    // before the addition, so the sum is formed in double precision.
    const double centroid =
        (static_cast<double>(data.level_y1(k)) + static_cast<double>(data.level_y2(k))) / 2.0;
    svg.format("<circle class=\"centroid\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.1f\"/>\n",
               layout.t_scale.to_pixel(centroid), layout.x_scale.to_pixel(data.level_s(k)), radius);
  }
  svg.raw("</g>\n");
}

// Expects x already in pixels, unlike the helpers above, which apply the scales themselves.
void write_vertical_line(SvgStream& svg, const char* css_class, double x) {
  svg.format("<line class=\"%s\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", css_class, x,
             PLOT_FRAME.top, x, PLOT_FRAME.bottom);
}

}  // namespace

// The data must hold at least one point, since plot_layout reads the first pair before any loop.
void write_svg_plot(ByteOutput& output, const RunData& data, std::string_view series_name) {
  const PlotLayout layout = plot_layout(data);
  SvgStream svg(output);
  svg.format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\">\n",
      PAGE_WIDTH, PAGE_HEIGHT, PAGE_WIDTH, PAGE_HEIGHT);
  svg.raw("<title>KAV: ");
  svg.text(series_name);
  svg.raw("</title>\n");
  svg.raw(STYLE);
  // The id must match the clip-path reference on the data group below.
  svg.format(
      "<defs><clipPath id=\"plot-area\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>"
      "</clipPath></defs>\n",
      PLOT_FRAME.left, PLOT_FRAME.top, PLOT_FRAME.width(), PLOT_FRAME.height());
  svg.format("<rect class=\"page\" width=\"%.0f\" height=\"%.0f\" fill=\"#fff\"/>\n", PAGE_WIDTH,
             PAGE_HEIGHT);
  svg.format("<text class=\"title\" x=\"%.2f\" y=\"%.2f\">KAV: ", PLOT_FRAME.left, 24.0);
  svg.text(series_name);
  svg.raw("</text>\n");

  // The axes come before the data, because the frame has a white fill that would otherwise hide
  // the marks.
  write_axes(svg, layout);

  // The clip matters for level lines and centroids: plot_layout does not take the level ends into
  // account when it chooses the time range, so they may fall outside the frame.
  svg.raw("<g class=\"data\" clip-path=\"url(#plot-area)\">\n");
  write_error_band(svg, layout, data.centroids);
  write_level_sets(svg, layout, data);
  write_points(svg, layout, data);
  write_smoothed_signal(svg, layout, data);
  write_centroids(svg, layout, data);
  // The dashed line goes on top: the two extremum points are often less than
  // a pixel apart, and the solid one still shows between the dashes.
  write_vertical_line(svg, "extremum-opt", layout.t_scale.to_pixel(data.centroids.extremum_opt));
  write_vertical_line(svg, "extremum-sym", layout.t_scale.to_pixel(data.centroids.extremum_sym));
  svg.raw("</g>\n");

  // The legend is written after the data group has closed. Its panel starts at 606, right of the
  // frame's edge at 590, and inside the group it would be clipped away.
  write_legend(svg, data);
  svg.raw("</svg>\n");
}

}  // namespace kav::plot
