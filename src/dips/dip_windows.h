// SPDX-License-Identifier: MIT
// The window each dip is analysed in, chosen from the dip's own extent: its
// two feet widened on each side by TRIM_MARGIN_DEFAULT times the distance
// between them (trim_to_dip's margin, kav/assessment.h), cut at a gap or the
// record's end; a window of fewer than TRIM_POINTS_MIN points widened a
// point at a time alternately before and after it (before first) within its
// segment, as trim_to_dip widens. A window of more than MAX_POINTS points is
// thinned evenly: every K-th point from its first, K the fewest that keeps
// at most MAX_POINTS (kav-import's --every K).
//
// A dip whose foot was not found (its flank runs into a gap or the record's
// end) gets no window: it is refused, never analysed on a cut flank.
//
// Example: feet at t = 100 and 120 on a step of 1 give the window t = 98 to
// 122, 25 points, widened to 32: t = 94 to 125.
#pragma once

#include <cstddef>
#include <span>

#include "dips/dip_detection.h"

namespace kav::dips {

struct WindowRows {
  bool refused = false;             // the dip's flank is cut: no window
  std::size_t first = 0, last = 0;  // indexes, inclusive
  std::size_t every = 1;            // thinning
  std::size_t points() const { return (last - first) / every + 1; }
};

// The window of a found dip in its segment of t.
WindowRows dip_window_rows(std::span<const double> t, const FoundDip& dip, const Segment& segment);

// A window centred on a predicted time (--period P): the rows within
// half_width of it, widened to TRIM_POINTS_MIN and thinned as above; refused
// where it reaches beyond the record's ends or across a gap, with `cut`
// saying which.
WindowRows predicted_window_rows(std::span<const double> t, double centre, double half_width,
                                 std::span<const Segment> segments, Cut& cut);

// The segment holding index i.
const Segment& segment_of(std::span<const Segment> segments, std::size_t i);

}  // namespace kav::dips
