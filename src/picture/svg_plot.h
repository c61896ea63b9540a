// SPDX-License-Identifier: MIT
// The picture of a run's analysis as one self-contained SVG document.
//
// Inside the plot frame, from back to front: the band To +/- |e(To)| (class
// "error-band"), one horizontal line per level set from y1 to y2 at its level
// ("level-set"), the pairs as read ("point"), the smoothed signal on the
// uniform grid ("smoothed"), the symmetric centroid (y1 + y2) / 2 of every
// level set ("centroid"), the optimal extremum To ("extremum-opt") and the
// symmetric extremum To(.5), dashed ("extremum-sym"). Around it: the axes with their
// ticks, and beside it the legend with N, t(*), To, |e(To)|, To(.5) and SNR
// as the report prints them. The picture is placed by plot_layout().
// The time axes and the value axis of the overview carry names that the
// caller may choose (with units: "t [s]"), written as XML text.
#pragma once

#include <span>
#include <string_view>

#include "analysis/analysis_data.h"
#include "common/byte_stream.h"
#include "kav/types.h"

namespace kav::picture {

struct AxisNames {
  std::string_view t = "t";
  std::string_view x = "x";
};

// Writes the document for a run whose analysis stages have completed;
// `series_name` (any bytes) titles the picture; each of `warnings` gets a
// line in the legend; `names` names the axes.
void write_svg_plot(ByteOutput& output, const AnalysisData& data, std::string_view series_name,
                    std::span<const Warning> warnings = {}, const AxisNames& names = {});

// The picture of a series whose analysis failed: its pairs in the frame, the
// title naming the series and the failure's message, and the hint about it
// (a sentence, or empty) on the line below.
void write_svg_failure(ByteOutput& output, std::span<const float> t, std::span<const float> x,
                       std::string_view series_name, std::string_view message, std::string_view hint,
                       const AxisNames& names = {});

}  // namespace kav::picture
