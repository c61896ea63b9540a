// SPDX-License-Identifier: MIT
// Level-set extrema.
//
// Every interior grid value at or below both end values of the smoothed signal
// is a level. The signal crosses a level on both sides of its minimum; the
// level set of that level is (y1, y2): y1 the mean abscissa of the crossings
// at or left of minimum_y, y2 the mean abscissa of those at or right of it (a
// crossing at minimum_y itself counts on both sides). Each grid interval gives
// at most one crossing:
//
//   - an interval flat at the level: its midpoint;
//   - an interval falling through the level (a >= level > b) or rising
//     through it (a <= level < b): the point (1 - f) y(j) + f y(j + 1) with
//     f = (level - a) / (b - a), so a left end on the level is itself the
//     crossing;
//   - the last interval, when only its right end lies on the level: that last
//     grid point, which no other interval could ever count.
//
// After the intervals, a level equal to the last grid value whose right side
// has no crossing (a flat end: the signal falls to its floor and stays there,
// or is constant, so the minimum is the last grid point and every midpoint
// lies left of it) takes the last grid point as one more crossing, on both
// sides since it lies at the minimum.
//
// Means are running means rounded at every step; a side without crossings
// keeps 0.0. find_level_sets gives every level the crossings that a scan of
// the grid for that level alone would find (tests/reference holds that scan),
// in the same order, from one pass over the intervals.
//
// Example: grid_y = (1, 2, 3, 4, 5), grid_s = (5, 3, 1, 2, 3), minimum_y 3:
// the levels 3, 1, 2 (in grid order, bounded by min(5, 3) = 3) give the level
// sets (2, 5), (3, 3) and (2.5, 4).
#pragma once

#include <cstdint>

#include "common/fixed_array.h"

namespace kav {

// The room find_level_sets works in, owned by the caller. Per distinct level
// value, in ascending order: its value, its running means and their counts;
// per level, the distinct value it holds; and the levels by value. Nothing in
// it is read before a call writes it.
struct LevelSweep {
  float y1[MAX_POINTS];
  float y2[MAX_POINTS];
  std::int32_t left_count[MAX_POINTS];
  std::int32_t right_count[MAX_POINTS];
  // value_rank_zeros_apart << 32 | level number, then the levels by value.
  std::uint64_t by_value[MAX_POINTS];
  std::uint64_t radix_spare[MAX_POINTS];
  float value[MAX_POINTS];
  std::int32_t distinct[MAX_POINTS];
};

// Every level set, in ascending order of the grid index of its level:
// elements 1..level_count of level_y1, level_y2 and level_s are written,
// 0 <= level_count <= point_count - 2 (0 when point_count < 3).
void find_level_sets(const PointArray& grid_y, const PointArray& grid_s, std::int32_t point_count,
                     float minimum_y, PointArray& level_y1, PointArray& level_y2, PointArray& level_s,
                     std::int32_t& level_count, LevelSweep& sweep);

}  // namespace kav
