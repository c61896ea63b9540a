// SPDX-License-Identifier: MIT
// Minimum search.
//
// find_minimum returns the abscissa grid_y(m) at which the smoothed signal
// grid_s is smallest, a copy of that grid element bit for bit. An equal value
// replaces the current choice, so when the smallest value occurs at several
// grid points the last of them wins.
//
// Example: grid_s = (4, 1, 3, 1, 5) on grid_y = (1, 2, 3, 4, 5) gives 4.
//
// With point_count 1 (or less) the result is grid_y(1).
#pragma once

#include <cstdint>

#include "common/fixed_array.h"

namespace kav {

float find_minimum(const PointArray& grid_y, const PointArray& grid_s, std::int32_t point_count);

}  // namespace kav
