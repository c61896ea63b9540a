// Where things go in the picture: the page, the plot frame, the legend panel
// beside it, and the scales that place the run's data inside the frame.
#pragma once

#include "plot/plot_scale.h"
#include "run/run_data.h"

namespace kav::plot {

inline constexpr double PAGE_WIDTH = 800.0;
inline constexpr double PAGE_HEIGHT = 500.0;

struct Box {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

// The legend has a panel of its own to the right of the frame, so it can
// never hide a data mark.
inline constexpr Box PLOT_FRAME{82.0, 48.0, 590.0, 440.0};
inline constexpr Box LEGEND_PANEL{606.0, 48.0, 790.0, 440.0};

struct PlotLayout {
  LinearScale t_scale;  // horizontal: time
  LinearScale x_scale;  // vertical: signal value, growing upwards
};

// Scales that hold every pair, the smoothed grid and both extremum lines of
// a run whose analysis stages have completed.
PlotLayout plot_layout(const RunData& data);

}  // namespace kav::plot
