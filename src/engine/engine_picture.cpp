// SPDX-License-Identifier: MIT
// The engine's picture: the picture code (src/picture) on an Analysis.
#include "common/floating_point_mode.h"
#include "engine/engine.h"
#include "picture/plot_layout.h"

namespace kav::engine {
namespace {

Window window(const picture::AxisRange& range) {
  return {range.low, range.high};
}

}  // namespace

void write_picture(ByteOutput& output, const Analysis& analysis, std::string_view series_name,
                   std::span<const Warning> warnings, const AxisNames& names) {
  const FloatingPointMode mode;
  picture::write_svg_plot(output, analysis.data(), series_name, warnings, names);
}

void write_failure_picture(ByteOutput& output, std::span<const float> t, std::span<const float> x,
                           std::string_view series_name, std::string_view message, std::string_view hint,
                           const AxisNames& names) {
  const FloatingPointMode mode;
  picture::write_svg_failure(output, t, x, series_name, message, hint, names);
}

PictureWindows picture_windows(const Analysis& analysis) {
  const FloatingPointMode mode;
  const picture::PlotLayout layout = picture::plot_layout(analysis.data());
  return {window(layout.t_scale.domain()), window(layout.x_scale.domain()),
          window(layout.zoom_t_scale.domain()), window(layout.zoom_x_scale.domain())};
}

}  // namespace kav::engine
