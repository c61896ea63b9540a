// SPDX-License-Identifier: MIT
// Uniform resampling.
//
// resample_uniform turns the series (t, x), sorted ascending by t, into a
// signal on m equally spaced abscissae by linear interpolation between
// neighbouring pairs:
//
//   grid_step        = (t(n) - t(1)) / (m - 1)
//   grid_y(1), grid_s(1) = t(1), x(1);   grid_y(m), grid_s(m) = t(n), x(n)
//   grid_abscissa    = I * grid_step + t(1)        for grid element I + 1
//                      (held at t(n) should it pass it)
//
// The abscissa passes t(n) only when grid_step is subnormal: rounded to a
// multiple of 2^-149, it may be up to half as large again as the spacing, and
// the last steps then reach beyond the series. Held there, the grid never
// decreases; with any other step the abscissa stays at or below t(n).
//
// Every interval J with t(J) <= grid_abscissa <= t(J + 1) writes the ordinate
// in turn, so the highest such interval decides: an average of the two ends
// when the interval has no width, an interpolation along its bracket_slope
// otherwise. An abscissa equal to a time that several pairs share thus takes
// the ordinate of the last of them.
//
// Example: t = (0, 1, 1, 3), x = (0, 10, 20, 40), m = 4 give grid_step 1,
// grid_y = (0, 1, 2, 3) and grid_s = (0, 20, 30, 40).
//
// m = 1 divides by zero in the first step: the arithmetic fault ends the run
// before anything is written. A bracket_slope beyond the float range (a large
// jump across a very short interval) is the overflow fault. Elements beyond m
// are not touched.
#pragma once

#include <cstdint>

#include "common/fixed_array.h"

namespace kav {

void resample_uniform(const PointArray& t, const PointArray& x, std::int32_t n, std::int32_t m,
                      PointArray& grid_y, PointArray& grid_s);

}  // namespace kav
