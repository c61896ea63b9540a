// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string>
#include <vector>

#include "picture/axis_ticks.h"
#include "picture/svg_parts.h"

namespace kav::picture {
namespace {

constexpr double TICK_LENGTH = 5.0;
// Width of one character of a tick label (11 px sans-serif), generously: it
// only decides how many ticks leave room between their labels.
constexpr double LABEL_CHARACTER_WIDTH = 7.0;
constexpr double LABEL_GAP = 10.0;
// Baselines of the time axis below the frame: its tick labels (below the
// ticks) and its name.
constexpr double TIME_LABEL_DROP = 13.0;
constexpr double TIME_NAME_DROP = 42.0;
// The value axis: the gap between a tick and its label, and the name's
// baseline above the frame.
constexpr double VALUE_LABEL_GAP = 3.0;
constexpr double VALUE_NAME_RISE = 10.0;

struct AxisTicks {
  std::vector<double> values;
  std::vector<std::string> labels;
};

AxisTicks axis_ticks(const AxisRange& range, int target_count) {
  const TickStep step = nice_tick_step(range.span(), target_count);
  AxisTicks ticks;
  ticks.values = tick_values(range, step);
  ticks.labels = tick_labels(ticks.values, step);
  return ticks;
}

// The most ticks (up to `preferred_count` intervals) whose labels, side by
// side, do not run into each other along `length` pixels.
AxisTicks horizontal_axis_ticks(const AxisRange& range, double length, int preferred_count) {
  for (int count = preferred_count;; --count) {
    AxisTicks ticks = axis_ticks(range, count);
    std::size_t widest = 0;
    for (const std::string& label : ticks.labels) widest = std::max(widest, label.size());
    const double spacing =
        ticks.values.size() > 1 ? length / range.span() * (ticks.values[1] - ticks.values[0]) : length;
    if (count == 2 || static_cast<double>(widest) * LABEL_CHARACTER_WIDTH + LABEL_GAP <= spacing)
      return ticks;
  }
}

void write_time_axis(SvgStream& svg, const Box& frame, const LinearScale& scale, std::string_view name) {
  const AxisTicks ticks = horizontal_axis_ticks(scale.domain(), frame.width(), 7);
  svg.raw("<g class=\"axis t-axis\">\n");
  for (std::size_t i = 0; i < ticks.values.size(); ++i) {
    const double x = scale.to_pixel(ticks.values[i]);
    svg.format("<line class=\"grid\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x, frame.top, x,
               frame.bottom);
    svg.format("<line class=\"tick\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x, frame.bottom, x,
               frame.bottom + TICK_LENGTH);
    svg.format("<text class=\"tick-label\" x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\">%s</text>\n", x,
               frame.bottom + TICK_LENGTH + TIME_LABEL_DROP, ticks.labels[i].c_str());
  }
  svg.format("<text class=\"axis-name\" x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\">",
             (frame.left + frame.right) / 2.0, frame.bottom + TIME_NAME_DROP);
  svg.text(name);
  svg.raw("</text>\n");
  svg.raw("</g>\n");
}

void write_value_axis(SvgStream& svg, const Box& frame, const LinearScale& scale, std::string_view name) {
  const AxisTicks ticks = axis_ticks(scale.domain(), 6);
  svg.raw("<g class=\"axis x-axis\">\n");
  for (std::size_t i = 0; i < ticks.values.size(); ++i) {
    const double y = scale.to_pixel(ticks.values[i]);
    svg.format("<line class=\"grid\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", frame.left, y,
               frame.right, y);
    svg.format("<line class=\"tick\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n",
               frame.left - TICK_LENGTH, y, frame.left, y);
    svg.format("<text class=\"tick-label\" x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">%s</text>\n",
               frame.left - TICK_LENGTH - VALUE_LABEL_GAP, y + SMALL_TEXT_CENTRE_DROP,
               ticks.labels[i].c_str());
  }
  svg.format("<text class=\"axis-name\" x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">",
             frame.left - TICK_LENGTH - VALUE_LABEL_GAP, frame.top - VALUE_NAME_RISE);
  svg.text(name);
  svg.raw("</text>\n");
  svg.raw("</g>\n");
}

}  // namespace

void write_axes(SvgStream& svg, const Box& frame, const LinearScale& t_scale, const LinearScale& x_scale,
                std::string_view t_name, std::string_view value_name) {
  svg.format("<rect class=\"frame\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n", frame.left,
             frame.top, frame.width(), frame.height());
  write_time_axis(svg, frame, t_scale, t_name);
  write_value_axis(svg, frame, x_scale, value_name);
}

}  // namespace kav::picture
