// SPDX-License-Identifier: MIT
// Signal restoration.
//
// restore_signal turns the level sets into points (y, S) of a signal: every
// level set gives its left extremum and its right extremum, both at the value
// of its level, in the order y1(1), y2(1), y1(2), y2(2), ...; the points are
// then ordered by abscissa with sort_by_time, so points with equal abscissae
// end in the order that its exchange rule makes of that starting order.
// restored_count is always 2 * level_count; values are copied bit for bit.
//
// Example: level sets (2, 4) at 2, (3, 3) at 0 and (2, 4) at 2 give the points
// (2, 2), (2, 2), (3, 0), (3, 0), (4, 2), (4, 2).
#pragma once

#include <cstdint>

#include "common/fixed_array.h"
#include "series/sort_by_time.h"

namespace kav {

void restore_signal(const PointArray& level_y1, const PointArray& level_y2, const PointArray& level_s,
                    std::int32_t level_count, RestoredArray& restored_y, RestoredArray& restored_s,
                    std::int32_t& restored_count, SortScratch& scratch);

}  // namespace kav
