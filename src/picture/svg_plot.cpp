// SPDX-License-Identifier: MIT
#include "picture/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "picture/plot_layout.h"
#include "picture/svg_parts.h"
#include "picture/svg_stream.h"
#include "picture/title_text.h"

namespace kav::picture {
namespace {

// The rules of its own marks, after STYLE_BEGINNING.
constexpr std::string_view STYLE =
    R"(.error-band, .key-error-band { fill: #d62728; fill-opacity: 0.15; stroke: none; }
.band-edge { stroke: #d62728; stroke-width: 0.8; stroke-opacity: 0.6; stroke-dasharray: 2 2; }
.level-set, .level-set-end { stroke: #e69f00; stroke-width: 1; stroke-opacity: 0.8; }
.dense .level-set { stroke-width: 0.6; stroke-opacity: 0.7; }
.key-level-set { stroke: #e69f00; stroke-width: 2; }
.smoothed, .key-smoothed { fill: none; stroke: #1f5fa8; stroke-width: 1.8; stroke-linejoin: round; }
.zoom .smoothed { stroke-opacity: 0.5; }
.point, .key-point { fill: #333; fill-opacity: 0.6; stroke: #fff; stroke-width: 0.5; stroke-opacity: 0.7; }
.dense .point { fill-opacity: 0.4; stroke: none; }
.centroid, .key-centroid { fill: #2ca02c; stroke: none; }
.optimal-centroid, .key-optimal-centroid { fill: none; stroke: #d62728; stroke-width: 1; }
.zoom-region, .key-zoom-region { fill: none; stroke: #555; stroke-width: 1; stroke-dasharray: 3 2; }
.extremum-opt, .key-extremum-opt { stroke: #d62728; stroke-width: 1.6; }
.extremum-sym, .key-extremum-sym { stroke: #2ca02c; stroke-width: 1.6; stroke-dasharray: 6 4; }
.label { font-size: 12px; paint-order: stroke; stroke: #fff; stroke-width: 3px; stroke-linejoin: round; }
.label-opt { fill: #c21f20; font-weight: bold; }
.label-sym { fill: #23822a; font-weight: bold; }
.label-band { fill: #b22222; font-size: 11px; }
.legend-box { fill: #fff; stroke: #999; }
.legend-rule { stroke: #ccc; }
.legend-key, .legend-name { font-size: 12px; }
.legend-value { font-size: 12px; font-family: 'DejaVu Sans Mono', 'Courier New', monospace; }
</style>
)";

// Must equal the size in the .title rule, because the title is shortened to fit the page at this
// size.
constexpr double TITLE_FONT_SIZE = 15.0;
constexpr double TITLE_BASELINE = 24.0;
constexpr double PAGE_MARGIN = 10.0;
// A level set is never drawn shorter than this, so that one of zero width
// (its two ends at one abscissa) still shows; its ends get short upright
// strokes, so that two level sets on nearly the same line still show both
// pairs of ends.
constexpr double MIN_LEVEL_SET_LENGTH = 8.0;
// Applied both above and below the line, so a whole end stroke is 6 px high.
constexpr double LEVEL_SET_END_HEIGHT = 3.0;
// The outline of the zoomed region stays visible when the region is narrow.
constexpr double MIN_ZOOM_REGION_WIDTH = 6.0;
// The picture of a failed series: its message below the title, the hint
// below the frame, the page cut below that; the room around its pairs.
constexpr double FAILURE_FONT_SIZE = 12.0;
constexpr double FAILURE_BASELINE = 41.0;
constexpr double HINT_BASELINE = PLOT_FRAME.bottom + 64.0;
// Derived from the hint's baseline, so moving the hint moves the page's end with it: 64 + 16 = 80
// px below the frame.
constexpr double FAILURE_PAGE_HEIGHT = HINT_BASELINE + 16.0;
constexpr double FAILURE_MARGIN_FRACTION = 0.05;

// Draws each level set as a horizontal line at its level. Density follows the number of level
// sets, not of points, so the two groups can differ within one picture.
void write_level_sets(SvgStream& svg, const PlotLayout& layout, const AnalysisData& data) {
  const bool dense = is_dense(data.level_count);
  svg.raw(dense ? "<g class=\"level-sets dense\">\n" : "<g class=\"level-sets\">\n");
  for (int k = 1; k <= data.level_count; ++k) {
    const double y = layout.x_scale.to_pixel(data.level_s(k));
    double x1 = layout.t_scale.to_pixel(data.level_y1(k));
    double x2 = layout.t_scale.to_pixel(data.level_y2(k));
    const double shortfall = MIN_LEVEL_SET_LENGTH - std::fabs(x2 - x1);
    if (shortfall > 0.0) {
      // Half the missing length goes to each end, so the middle stays in place. Ends at 100 and
      // 103 lack 5 px and move to 97.5 and 105.5. The sign follows the order of the ends: with x1
      // = 103 and x2 = 100 they must still move apart, to 105.5 and 97.5.
      const double widen = x2 >= x1 ? shortfall / 2.0 : -shortfall / 2.0;
      x1 -= widen;
      x2 += widen;
    }
    svg.format("<line class=\"level-set\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x1, y, x2, y);
    // With more than 100 level sets the end strokes are left out, which is why the style sheet has
    // no dense rule for them.
    if (dense) continue;
    for (const double x : {x1, x2}) {
      svg.format("<line class=\"level-set-end\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x,
                 y - LEVEL_SET_END_HEIGHT, x, y + LEVEL_SET_END_HEIGHT);
    }
  }
  svg.raw("</g>\n");
}

void write_points(SvgStream& svg, const PlotLayout& layout, const AnalysisData& data) {
  const bool dense = is_dense(data.point_count);
  // Up to 100 points the radius is 3.0, from 101 on it is 1.2; the group's class switches at the
  // same count.
  const double radius = POINT_RADIUS.for_count(data.point_count);
  svg.raw(dense ? "<g class=\"points dense\">\n" : "<g class=\"points\">\n");
  for (int i = 1; i <= data.point_count; ++i) {
    svg.format("<circle class=\"point\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.1f\"/>\n",
               layout.t_scale.to_pixel(data.series_t(i)), layout.x_scale.to_pixel(data.series_x(i)), radius);
  }
  svg.raw("</g>\n");
}

// Where the zoom panel looks, outlined in the overview.
void write_zoom_region(SvgStream& svg, const PlotLayout& layout) {
  const AxisRange& t = layout.zoom_t_scale.domain();
  const AxisRange& level = layout.zoom_x_scale.domain();
  // The region is cut to the frame first and widened afterwards, so the minimum width holds even
  // for a region cut at the edge. Edges at 200 and 202 become 198 and 204. Should the region lie
  // wholly outside, right is less than left, and the same step still gives a width of 6.
  double left = std::max(layout.t_scale.to_pixel(t.low), PLOT_FRAME.left);
  double right = std::min(layout.t_scale.to_pixel(t.high), PLOT_FRAME.right);
  const double shortfall = MIN_ZOOM_REGION_WIDTH - (right - left);
  if (shortfall > 0.0) {
    left -= shortfall / 2.0;
    right += shortfall / 2.0;
  }
  // Pixel y grows downwards, so the high end of the level range gives the top edge.
  const double top = std::max(layout.x_scale.to_pixel(level.high), PLOT_FRAME.top);
  const double bottom = std::min(layout.x_scale.to_pixel(level.low), PLOT_FRAME.bottom);
  // A region above or below the frame would give a negative height, which SVG does not allow; it
  // becomes zero.
  svg.format("<rect class=\"zoom-region\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n", left,
             top, right - left, std::max(bottom - top, 0.0));
}

// The calls run from back to front: band, smoothed line, level sets, points, centroids, zoom
// outline, extremum lines. Reordering them changes what covers what. The axes come before all of
// these because the style fills the frame white, and they stay out of the clipped group so that
// nothing they place beyond the frame is cut off.
void write_overview(SvgStream& svg, const PlotLayout& layout, const AnalysisData& data,
                    const AxisNames& names) {
  write_axes(svg, PLOT_FRAME, layout.t_scale, layout.x_scale, names.t, names.x);
  svg.raw("<g class=\"data\" clip-path=\"url(#plot-area)\">\n");
  write_error_band(svg, PLOT_FRAME, layout.t_scale, data.centroids);
  write_smoothed_signal(svg, layout.t_scale, layout.x_scale, data);
  write_level_sets(svg, layout, data);
  write_points(svg, layout, data);
  write_centroids(svg, layout.t_scale, layout.x_scale, data, CENTROID_RADIUS.for_count(data.level_count));
  write_zoom_region(svg, layout);
  // The dashed line goes on top: the two extremum points are often less than
  // a pixel apart, and the solid one still shows between the dashes.
  write_vertical_line(svg, PLOT_FRAME, "extremum-opt", layout.t_scale.to_pixel(data.centroids.extremum_opt));
  write_vertical_line(svg, PLOT_FRAME, "extremum-sym", layout.t_scale.to_pixel(data.centroids.extremum_sym));
  svg.raw("</g>\n");
}

// The frame is given in page coordinates, the default for a clip path, so the same Box serves for
// drawing and for clipping. The id must match the url(#...) reference of the group that uses it.
void write_clip_path(SvgStream& svg, const char* id, const Box& frame) {
  svg.format("<clipPath id=\"%s\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/></clipPath>",
             id, frame.left, frame.top, frame.width(), frame.height());
}

// The document's head, its page of `height` pixels and its title line, which
// names the series; the document's <title> adds `title_tail` (a failure).
void write_head(SvgStream& svg, std::string_view series_name, std::string_view title_tail, double height) {
  svg.format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\">\n",
      PAGE_WIDTH, height, PAGE_WIDTH, height);
  svg.raw("<title>KAV: ");
  svg.text(series_name);
  svg.text(title_tail);
  svg.raw("</title>\n");
  svg.raw(STYLE_BEGINNING);
  svg.raw(STYLE);
  svg.raw("<defs>");
  write_clip_path(svg, "plot-area", PLOT_FRAME);
  write_clip_path(svg, "zoom-area", ZOOM_FRAME);
  svg.raw("</defs>\n");
  svg.format("<rect class=\"page\" width=\"%.0f\" height=\"%.0f\" fill=\"#fff\"/>\n", PAGE_WIDTH, height);
  // The title names the series; the document's <title> keeps the whole name.
  const std::string title = "KAV: " + std::string(series_name);
  svg.format("<text class=\"title\" id=\"title\" x=\"%.2f\" y=\"%.2f\">", PLOT_FRAME.left, TITLE_BASELINE);
  svg.text(shortened_title(title, PAGE_WIDTH - PAGE_MARGIN - PLOT_FRAME.left, TITLE_FONT_SIZE));
  svg.raw("</text>\n");
}

}  // namespace

void write_svg_plot(ByteOutput& output, const AnalysisData& data, std::string_view series_name,
                    std::span<const Warning> warnings, const AxisNames& names) {
  // One layout for all parts keeps the zoom outline in the overview in agreement with the range
  // that the zoom panel shows.
  const PlotLayout layout = plot_layout(data);
  SvgStream svg(output);
  write_head(svg, series_name, "", PAGE_HEIGHT);
  write_overview(svg, layout, data, names);
  write_zoom_panel(svg, layout, data, names.t);
  write_legend(svg, data, warnings);
  svg.raw("</svg>\n");
}

// `x` must hold at least as many values as `t`, because the loop below indexes both by the length
// of `t`. Both may be empty, which gives a page with the texts alone.
void write_svg_failure(ByteOutput& output, std::span<const float> t, std::span<const float> x,
                       std::string_view series_name, std::string_view message, std::string_view hint,
                       const AxisNames& names) {
  SvgStream svg(output);
  // The joined string is a temporary that lives until this call ends, long enough for the view
  // that write_head takes. The document's title thus carries the message in full, while the
  // visible line may be shortened.
  write_head(svg, series_name, ": " + std::string(message), FAILURE_PAGE_HEIGHT);
  svg.format("<text class=\"failure\" id=\"failure\" %s x=\"%.2f\" y=\"%.2f\">", FAILURE_TEXT_STYLE,
             PLOT_FRAME.left, FAILURE_BASELINE);
  svg.text(shortened_title(message, PAGE_WIDTH - PAGE_MARGIN - PLOT_FRAME.left, FAILURE_FONT_SIZE));
  svg.raw("</text>\n");
  if (!hint.empty()) {
    svg.format("<text class=\"failure\" id=\"hint\" %s x=\"%.2f\" y=\"%.2f\">", FAILURE_TEXT_STYLE,
               PLOT_FRAME.left, HINT_BASELINE);
    // Unlike the message, the hint is written at full length, whatever its width.
    svg.text(hint);
    svg.raw("</text>\n");
  }
  // An empty range has no minimum or maximum to dereference below, so the document is closed here,
  // without axes.
  if (t.empty()) {
    svg.raw("</svg>\n");
    return;
  }
  // The results are iterators to the extreme elements, hence the dereferencing where the ranges
  // are built.
  const auto [t_low, t_high] = std::minmax_element(t.begin(), t.end());
  const auto [x_low, x_high] = std::minmax_element(x.begin(), x.end());
  const LinearScale t_scale(padded_range(*t_low, *t_high, FAILURE_MARGIN_FRACTION), PLOT_FRAME.left,
                            PLOT_FRAME.right);
  // Bottom comes before top so that low values map to the larger pixel y and the value axis points
  // upwards.
  const LinearScale x_scale(padded_range(*x_low, *x_high, FAILURE_MARGIN_FRACTION), PLOT_FRAME.bottom,
                            PLOT_FRAME.top);
  write_axes(svg, PLOT_FRAME, t_scale, x_scale, names.t, names.x);
  const auto count = static_cast<int>(t.size());
  const double radius = POINT_RADIUS.for_count(count);
  svg.raw("<g class=\"data\" clip-path=\"url(#plot-area)\">\n");
  svg.raw(is_dense(count) ? "<g class=\"points dense\">\n" : "<g class=\"points\">\n");
  for (std::size_t i = 0; i < t.size(); ++i) {
    svg.format("<circle class=\"point\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.1f\"/>\n", t_scale.to_pixel(t[i]),
               x_scale.to_pixel(x[i]), radius);
  }
  // Closes the points group, the clipped data group and the root element, in that order.
  svg.raw("</g>\n</g>\n</svg>\n");
}

}  // namespace kav::picture
