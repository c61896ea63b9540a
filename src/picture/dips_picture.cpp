// SPDX-License-Identifier: MIT
#include "picture/dips_picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "picture/plot_layout.h"
#include "picture/svg_parts.h"
#include "picture/svg_stream.h"
#include "picture/title_text.h"

namespace kav::picture {
namespace {

constexpr double WIDTH = 900.0;
constexpr double HEIGHT = 720.0;
constexpr Box RECORD_FRAME{82.0, 48.0, 880.0, 360.0};
constexpr Box RESIDUAL_FRAME{82.0, 450.0, 880.0, 660.0};
constexpr double TITLE_BASELINE = 24.0;
constexpr double TITLE_FONT_SIZE = 15.0;
constexpr double FIT_LINE_BASELINE = RESIDUAL_FRAME.top - 26.0;
constexpr double MARGIN_FRACTION = 0.04;
constexpr double MARK_RADIUS = 3.0;
constexpr double CROSS_HALF = 4.0;

// The rules of its own marks, after STYLE_BEGINNING.
constexpr std::string_view STYLE =
    R"(.record { fill: #333; fill-opacity: 0.55; stroke: #333; stroke-width: 0.6; stroke-opacity: 0.55; }
.window { fill: #1f5fa8; fill-opacity: 0.12; stroke: none; }
.window-shallow { fill: #e69f00; fill-opacity: 0.15; stroke: none; }
.extremum-opt { stroke: #d62728; stroke-width: 1.2; }
.refused { stroke: #b22222; stroke-width: 1.5; }
.zero { stroke: #777; stroke-dasharray: 4 3; }
.error-bar { stroke: #444; stroke-width: 1; }
.deep { fill: #1f5fa8; stroke: none; }
.shallow { fill: #fff; stroke: #e69f00; stroke-width: 1.5; }
.note { font-size: 12px; fill: #444; }
</style>
)";

// The offset that keeps a time axis's labels short: the first time cut to a
// multiple of the power of ten above the span (0 where that is nothing).
double time_shift(double low, double high) {
  const double span = high - low;
  if (!(span > 0.0) || std::fabs(low) < 10.0 * span) return 0.0;
  const double step = std::pow(10.0, std::ceil(std::log10(span)));
  return std::trunc(low / step) * step;
}

std::string shift_text(double shift) {
  char text[400];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, shift, std::chars_format::fixed, 0);
  return std::string(text, written.ptr);
}

void write_record(SvgStream& svg, const DipsPicture& picture, const LinearScale& t_scale,
                  const LinearScale& x_scale) {
  // Lowest and highest x per pixel column, as one closed band.
  const auto columns = static_cast<std::size_t>(RECORD_FRAME.width());
  std::vector<double> low(columns, HUGE_VAL), high(columns, -HUGE_VAL);
  for (std::size_t i = 0; i < picture.t.size(); ++i) {
    const double pixel = t_scale.to_pixel(picture.t[i]) - RECORD_FRAME.left;
    const auto column = static_cast<std::size_t>(std::clamp(pixel, 0.0, static_cast<double>(columns - 1)));
    low[column] = std::min(low[column], static_cast<double>(picture.x[i]));
    high[column] = std::max(high[column], static_cast<double>(picture.x[i]));
  }
  svg.raw("<g class=\"record\">\n");
  // One polygon per run of columns that hold points: a gap stays open.
  std::size_t column = 0;
  while (column < columns) {
    if (low[column] == HUGE_VAL) {
      ++column;
      continue;
    }
    std::size_t end = column;
    while (end < columns && low[end] != HUGE_VAL) ++end;
    svg.raw("<polygon points=\"");
    for (std::size_t c = column; c < end; ++c) {
      svg.format("%.1f,%.2f ", RECORD_FRAME.left + static_cast<double>(c) + 0.5, x_scale.to_pixel(high[c]));
    }
    for (std::size_t c = end; c-- > column;) {
      svg.format("%.1f,%.2f ", RECORD_FRAME.left + static_cast<double>(c) + 0.5, x_scale.to_pixel(low[c]));
    }
    svg.raw("\"/>\n");
    column = end;
  }
  svg.raw("</g>\n");
}

void write_dips(SvgStream& svg, const DipsPicture& picture, const LinearScale& t_scale) {
  svg.raw("<g class=\"dips\">\n");
  for (const DipMark& dip : picture.dips) {
    if (dip.from == dip.to) continue;
    const double left = t_scale.to_pixel(dip.from);
    const double right = std::max(t_scale.to_pixel(dip.to), left + 1.0);
    svg.format("<rect class=\"%s\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n",
               dip.mark_class == DipMarkClass::shallow ? "window-shallow" : "window", left, RECORD_FRAME.top,
               right - left, RECORD_FRAME.height());
  }
  for (const DipMark& dip : picture.dips) {
    if (dip.timed) write_vertical_line(svg, RECORD_FRAME, "extremum-opt", t_scale.to_pixel(dip.time));
    if (dip.from != dip.to) continue;
    const double x = t_scale.to_pixel(dip.from), y = RECORD_FRAME.bottom - 2.0 * CROSS_HALF;
    svg.format("<path class=\"refused\" d=\"M%.2f %.2fL%.2f %.2fM%.2f %.2fL%.2f %.2f\"/>\n", x - CROSS_HALF,
               y - CROSS_HALF, x + CROSS_HALF, y + CROSS_HALF, x - CROSS_HALF, y + CROSS_HALF, x + CROSS_HALF,
               y - CROSS_HALF);
  }
  svg.raw("</g>\n");
}

void write_residuals(SvgStream& svg, const DipsPicture& picture) {
  if (picture.residuals.empty()) {
    svg.format("<text class=\"note\" x=\"%.2f\" y=\"%.2f\">", RESIDUAL_FRAME.left, FIT_LINE_BASELINE);
    svg.text("No period fit: the residuals need --period.");
    svg.raw("</text>\n");
    return;
  }
  double cycle_low = HUGE_VAL, cycle_high = -HUGE_VAL, low = HUGE_VAL, high = -HUGE_VAL;
  for (const ResidualMark& mark : picture.residuals) {
    cycle_low = std::min(cycle_low, mark.cycle);
    cycle_high = std::max(cycle_high, mark.cycle);
    low = std::min(low, mark.residual - mark.sigma);
    high = std::max(high, mark.residual + mark.sigma);
  }
  const double reach = std::max(std::fabs(low), std::fabs(high));
  const LinearScale cycle_scale(padded_range(cycle_low, cycle_high, MARGIN_FRACTION), RESIDUAL_FRAME.left,
                                RESIDUAL_FRAME.right);
  const LinearScale residual_scale(padded_range(-reach, reach, MARGIN_FRACTION), RESIDUAL_FRAME.bottom,
                                   RESIDUAL_FRAME.top);
  svg.format("<text class=\"note\" x=\"%.2f\" y=\"%.2f\">", RESIDUAL_FRAME.left, FIT_LINE_BASELINE);
  svg.text(picture.fit_line);
  svg.raw("</text>\n");
  write_axes(svg, RESIDUAL_FRAME, cycle_scale, residual_scale, "cycle E", "residual");
  svg.raw("<g class=\"residuals\" clip-path=\"url(#residual-area)\">\n");
  const double zero = residual_scale.to_pixel(0.0);
  svg.format("<line class=\"zero\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", RESIDUAL_FRAME.left,
             zero, RESIDUAL_FRAME.right, zero);
  for (const ResidualMark& mark : picture.residuals) {
    const double x = cycle_scale.to_pixel(mark.cycle), y = residual_scale.to_pixel(mark.residual);
    if (mark.sigma > 0.0) {
      svg.format("<line class=\"error-bar\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x,
                 residual_scale.to_pixel(mark.residual - mark.sigma), x,
                 residual_scale.to_pixel(mark.residual + mark.sigma));
    }
    if (mark.mark_class == DipMarkClass::shallow) {
      svg.format("<rect class=\"shallow\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n",
                 x - MARK_RADIUS, y - MARK_RADIUS, 2.0 * MARK_RADIUS, 2.0 * MARK_RADIUS);
    } else {
      svg.format("<circle class=\"deep\" cx=\"%.2f\" cy=\"%.2f\" r=\"%.1f\"/>\n", x, y, MARK_RADIUS);
    }
  }
  svg.raw("</g>\n");
}

}  // namespace

void write_dips_picture(ByteOutput& output, const DipsPicture& picture) {
  SvgStream svg(output);
  svg.format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\">\n",
      WIDTH, HEIGHT, WIDTH, HEIGHT);
  svg.raw("<title>KAV dips: ");
  svg.text(picture.title);
  svg.raw("</title>\n");
  svg.raw(STYLE_BEGINNING);
  svg.raw(STYLE);
  svg.format(
      "<defs><clipPath id=\"record-area\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" "
      "height=\"%.2f\"/></clipPath>"
      "<clipPath id=\"residual-area\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/></clipPath>"
      "</defs>\n",
      RECORD_FRAME.left, RECORD_FRAME.top, RECORD_FRAME.width(), RECORD_FRAME.height(), RESIDUAL_FRAME.left,
      RESIDUAL_FRAME.top, RESIDUAL_FRAME.width(), RESIDUAL_FRAME.height());
  svg.format("<rect class=\"page\" width=\"%.0f\" height=\"%.0f\" fill=\"#fff\"/>\n", WIDTH, HEIGHT);
  const std::string title = "KAV dips: " + std::string(picture.title);
  svg.format("<text class=\"title\" x=\"%.2f\" y=\"%.2f\">", RECORD_FRAME.left, TITLE_BASELINE);
  svg.text(shortened_title(title, WIDTH - 10.0 - RECORD_FRAME.left, TITLE_FONT_SIZE));
  svg.raw("</text>\n");
  if (!picture.t.empty()) {
    const double shift = time_shift(picture.t.front(), picture.t.back());
    const auto [x_low, x_high] = std::minmax_element(picture.x.begin(), picture.x.end());
    const LinearScale t_scale(padded_range(picture.t.front() - shift, picture.t.back() - shift, 0.01),
                              RECORD_FRAME.left, RECORD_FRAME.right);
    const LinearScale x_scale(padded_range(*x_low, *x_high, MARGIN_FRACTION), RECORD_FRAME.bottom,
                              RECORD_FRAME.top);
    const std::string t_name =
        shift == 0.0 ? std::string(picture.t_name) : std::string(picture.t_name) + " − " + shift_text(shift);
    write_axes(svg, RECORD_FRAME, t_scale, x_scale, t_name, picture.x_name);
    // The marks in shifted time too.
    DipsPicture shifted = picture;
    for (DipMark& dip : shifted.dips) {
      dip.from -= shift;
      dip.to -= shift;
      dip.time -= shift;
    }
    std::vector<double> t(picture.t.size());
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = picture.t[i] - shift;
    shifted.t = t;
    svg.raw("<g clip-path=\"url(#record-area)\">\n");
    write_dips(svg, shifted, t_scale);
    write_record(svg, shifted, t_scale, x_scale);
    svg.raw("</g>\n");
  }
  write_residuals(svg, picture);
  svg.raw("</svg>\n");
}

}  // namespace kav::picture
