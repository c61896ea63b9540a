// The parts of the picture that svg_plot assembles.
#pragma once

#include "plot/plot_layout.h"
#include "plot/svg_stream.h"
#include "run/run_data.h"

namespace kav::plot {

// The frame, grid lines, ticks with their labels and the axis names.
void write_axes(SvgStream& svg, const PlotLayout& layout);

// The legend panel: a key to every kind of mark, then the run's results as
// the report prints them.
void write_legend(SvgStream& svg, const RunData& data);

}  // namespace kav::plot
