// SPDX-License-Identifier: MIT
// Where things go in the picture: the page, the overview frame with the
// whole series, the zoom frame under it with the region around the extremum,
// the legend panel beside both, and the scales that place the run's data
// inside the two frames.
#pragma once

#include "analysis/analysis_data.h"
#include "picture/plot_scale.h"

namespace kav::picture {

inline constexpr double PAGE_WIDTH = 800.0;
inline constexpr double PAGE_HEIGHT = 790.0;

struct Box {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

// The overview: every pair, the smoothed signal and the level sets.
inline constexpr Box PLOT_FRAME{82.0, 48.0, 590.0, 400.0};
// The zoom: the centroids of the level sets, To, To(.5) and To +/- |e(To)|
// in a window narrow enough to tell them apart.
inline constexpr Box ZOOM_FRAME{82.0, 494.0, 590.0, 734.0};
// The legend has a panel of its own to the right of the frames, so it can
// never hide a data mark.
inline constexpr Box LEGEND_PANEL{606.0, 48.0, 790.0, 734.0};

struct PlotLayout {
  LinearScale t_scale;  // overview, horizontal: time
  LinearScale x_scale;  // overview, vertical: signal value, growing upwards
  LinearScale zoom_t_scale;
  LinearScale zoom_x_scale;
};

// Scales that hold every pair, the smoothed grid and both extremum lines of
// a run whose analysis stages have completed, and the zoom's scales: around
// To, wide enough for To(.5), the band To +/- |e(To)| and most centroids,
// and from the lowest to the highest level.
PlotLayout plot_layout(const AnalysisData& data);

}  // namespace kav::picture
