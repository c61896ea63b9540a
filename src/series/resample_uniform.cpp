// SPDX-License-Identifier: MIT
#include "series/resample_uniform.h"

#include <cmath>

#include "common/arithmetic.h"

namespace kav {

void resample_uniform(const PointArray& t, const PointArray& x, std::int32_t n, std::int32_t m,
                      PointArray& grid_y, PointArray& grid_s) {
  // 1. The spacing of the grid.
  const float grid_step =
      store_single(divide(static_cast<extended>(t(n)) - t(1), static_cast<extended>(m - 1)));

  // 2. The end points, copied exactly.
  grid_y(1) = t(1);
  grid_s(1) = x(1);
  grid_y(m) = t(n);
  grid_s(m) = x(n);

  // The ordinate that interval J gives at the abscissa y.
  auto interval_ordinate = [&](std::int32_t J, float y) {
    if (t(J) == t(J + 1)) return store_single(0.5L * x(J) + 0.5L * x(J + 1));
    // Two differences and their quotient: within 3 * 2^-53 of its size.
    const double slope = (static_cast<double>(x(J + 1)) - static_cast<double>(x(J))) /
                         (static_cast<double>(t(J + 1)) - static_cast<double>(t(J)));
    float bracket_slope;
    if (!float_from_estimate(slope, std::fabs(slope), bracket_slope)) [[unlikely]] {
      bracket_slope =
          store_single((static_cast<extended>(x(J + 1)) - x(J)) / (static_cast<extended>(t(J + 1)) - t(J)));
    }
    // A difference, a product (within 2 * 2^-53 of its size) and a sum.
    const double rise =
        (static_cast<double>(y) - static_cast<double>(t(J))) * static_cast<double>(bracket_slope);
    const double ordinate = rise + static_cast<double>(x(J));
    float grid_ordinate;
    if (!float_from_estimate(ordinate, std::fabs(rise) + std::fabs(static_cast<double>(x(J))), grid_ordinate))
        [[unlikely]] {
      grid_ordinate = store_single((static_cast<extended>(y) - t(J)) * bracket_slope + x(J));
    }
    return grid_ordinate;
  };

  // 3. The interior points. Every interval J with t(J) <= y <= t(J + 1)
  //    holds the abscissa y and computes its value, in ascending order; the
  //    last one stands. They are the intervals from first_bracket, the
  //    lowest J with t(J + 1) >= y, to last_bracket, the highest J with
  //    t(J) <= y: any interval between these two has t(J) >= t(first + 1)
  //    >= y and t(J + 1) <= t(last) <= y, so it is a tie at y, whose value
  //    0.5 x(J) + 0.5 x(J + 1), a mean of two floats, can never fault. So
  //    the first interval is computed (for its faults), the ties after it
  //    are passed over but the last of them (whose value stands should the
  //    last interval fault), and the last one gives the value: the same
  //    values and faults as visiting them all, at no more than three
  //    intervals a point however many pairs share one time. Both brackets
  //    only move forward, as the abscissa never decreases from one grid
  //    point to the next.
  std::int32_t first_bracket = 1;
  std::int32_t last_bracket = 1;
  for (std::int32_t I = 1; I <= m - 2; ++I) {
    // I * grid_step is exact in both precisions (a 10-bit integer times a
    // float); the sum adds one rounding.
    const double steps = static_cast<double>(I) * static_cast<double>(grid_step);
    const double abscissa = steps + static_cast<double>(t(1));
    float grid_abscissa;
    if (!float_from_estimate(abscissa, std::fabs(steps) + std::fabs(static_cast<double>(t(1))),
                             grid_abscissa)) [[unlikely]] {
      grid_abscissa = store_single(static_cast<extended>(I) * grid_step + t(1));
    }
    // A subnormal grid_step may round up by as much as half of itself, and
    // I such steps can then carry the abscissa past t(n); every other step is
    // within 2^-24 of its size, which I <= m - 2 steps cannot make up.
    // Holding the abscissa at t(n) keeps the grid in order.
    if (grid_abscissa > t(n)) [[unlikely]]
      grid_abscissa = t(n);
    grid_y(I + 1) = grid_abscissa;

    while (first_bracket < n - 1 && t(first_bracket + 1) < grid_abscissa) ++first_bracket;
    if (last_bracket < first_bracket) last_bracket = first_bracket;
    while (last_bracket < n - 1 && t(last_bracket + 1) <= grid_abscissa) ++last_bracket;
    // Without a pair beyond the first there is no interval. When the first
    // interval does not hold the abscissa, none does; when it does,
    // t(first_bracket + 1) >= y, so last_bracket holds it as well.
    if (n < 2 || !(t(first_bracket) <= grid_abscissa && grid_abscissa <= t(first_bracket + 1))) continue;
    if (first_bracket < last_bracket) {
      grid_s(I + 1) = interval_ordinate(first_bracket, grid_abscissa);
      // What the ties before the last interval leave, should the last one
      // fault.
      if (last_bracket - 1 > first_bracket)
        grid_s(I + 1) = interval_ordinate(last_bracket - 1, grid_abscissa);
    }
    grid_s(I + 1) = interval_ordinate(last_bracket, grid_abscissa);
  }
}

}  // namespace kav
