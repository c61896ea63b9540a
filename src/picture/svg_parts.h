// SPDX-License-Identifier: MIT
// The parts of the picture that svg_plot assembles.
#pragma once

#include <span>
#include <string_view>

#include "analysis/analysis_data.h"
#include "kav/types.h"
#include "picture/plot_layout.h"
#include "picture/svg_stream.h"

namespace kav::picture {

// The frame, grid lines, ticks with their labels and the axis names
// `t_name` and `value_name` (any bytes, escaped).
void write_axes(SvgStream& svg, const Box& frame, const LinearScale& t_scale, const LinearScale& x_scale,
                std::string_view t_name, std::string_view value_name);

// The zoom panel: its heading, axes and marks around To.
void write_zoom_panel(SvgStream& svg, const PlotLayout& layout, const AnalysisData& data,
                      std::string_view t_name);

// The legend panel: a key to every kind of mark, then the run's results as
// the report prints them.
// Below the results, one line per warning about them ("warning: to-at-end").
void write_legend(SvgStream& svg, const AnalysisData& data, std::span<const Warning> warnings);

// Warnings and failures in dark red, styled where they are drawn: the style
// sheet, and so every picture without them, stays as it was.
inline constexpr const char* FAILURE_TEXT_STYLE = "font-size=\"12\" fill=\"#b22222\"";

// The opening of every picture's style sheet: the text, the titles, the
// frames and the axes, which kav-plot's and kav-dips' pictures share; each
// picture's own rules follow it.
inline constexpr std::string_view STYLE_BEGINNING = R"(<style>
text { font-family: 'DejaVu Sans', Arial, sans-serif; fill: #222; }
.title { font-size: 15px; font-weight: bold; }
.panel-title { font-size: 13px; font-weight: bold; }
.tick-label { font-size: 11px; fill: #444; }
.axis-name { font-size: 13px; font-style: italic; }
.frame { fill: #fff; stroke: #777; }
.grid { stroke: #ececec; }
.tick { stroke: #777; }
)";

// Marks shared by both frames.

// Marks of a series of many points are drawn smaller and finer, so that
// they do not merge into one blot.
inline bool is_dense(int count) {
  return count > 100;
}

// The radius of a kind of round mark, in pixels, for a series of few marks
// and for a dense one.
struct MarkRadius {
  double regular;
  double dense;
  double for_count(int count) const { return is_dense(count) ? dense : regular; }
};
inline constexpr MarkRadius POINT_RADIUS{3.0, 1.2};
inline constexpr MarkRadius CENTROID_RADIUS{2.2, 1.2};
inline constexpr MarkRadius ZOOM_CENTROID_RADIUS{2.5, 1.5};
inline constexpr MarkRadius ZOOM_OPTIMAL_CENTROID_RADIUS{3.5, 2.0};

// How far the baseline of a small label (11 or 12 px) lies below the middle
// of its text, so that the label is centred on a line.
inline constexpr double SMALL_TEXT_CENTRE_DROP = 4.0;

// The band To +/- |e(To)| over the height of `frame`, cut to it, and never
// narrower than MIN_BAND_WIDTH so that a small error still shows.
inline constexpr double MIN_BAND_WIDTH = 3.0;
void write_error_band(SvgStream& svg, const Box& frame, const LinearScale& t_scale,
                      const CentroidResults& results);

// The smoothed signal as one line, restricted to the segments that reach
// the time range of `t_scale`.
void write_smoothed_signal(SvgStream& svg, const LinearScale& t_scale, const LinearScale& x_scale,
                           const AnalysisData& data);

// The symmetric centroid (y1 + y2) / 2 of every level set at its level.
void write_centroids(SvgStream& svg, const LinearScale& t_scale, const LinearScale& x_scale,
                     const AnalysisData& data, double radius);

// A vertical line over the height of `frame`.
void write_vertical_line(SvgStream& svg, const Box& frame, const char* css_class, double x);

}  // namespace kav::picture
