// SPDX-License-Identifier: MIT
// The picture of a long record's dips (kav-dips --picture): on top the
// record, drawn as the band between the lowest and the highest x of each
// pixel column (so that a million points cost a thousand), each dip's window
// shaded and its To marked (a refused dip's place marked by a cross); below,
// each dip's residual from the period fit against its cycle number, with
// its error bar, the deep class as filled discs and the shallow class as
// open squares. Without a fit, the lower panel says so.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "common/byte_stream.h"

namespace kav::picture {

enum class DipMarkClass { none, deep, shallow };

struct DipMark {
  double from = 0.0, to = 0.0;  // the window (from == to: refused, at the dip's bottom)
  double time = 0.0;            // To, where timed
  bool timed = false;
  DipMarkClass mark_class = DipMarkClass::none;
};

struct ResidualMark {
  double cycle = 0.0, residual = 0.0;
  double sigma = 0.0;  // 0: no error bar
  DipMarkClass mark_class = DipMarkClass::none;
};

struct DipsPicture {
  std::string_view title;                       // any bytes
  std::string_view t_name = "t", x_name = "x";  // the axes
  std::span<const double> t;                    // the record, t not decreasing
  std::span<const float> x;
  std::vector<DipMark> dips;
  std::vector<ResidualMark> residuals;  // empty: no fit
  std::string_view fit_line;            // the fit's summary, shown above the residuals
};

// The SVG document. An element that cannot be formatted is an SvgFormatError.
void write_dips_picture(ByteOutput& output, const DipsPicture& picture);

}  // namespace kav::picture
