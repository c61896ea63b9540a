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

  // 3. The interior points. The abscissa never decreases from one grid point
  //    to the next, so the intervals that can hold it start at first_bracket,
  //    the lowest J with t(J + 1) >= grid_abscissa, which only moves forward.
  //    Every interval below it ends before the abscissa and every interval
  //    that starts after the abscissa fails as well, so the intervals visited
  //    are exactly those that hold it, in ascending order, each one computing
  //    its value (and meeting its faults) in turn; the last one stands.
  std::int32_t first_bracket = 1;
  for (std::int32_t I = 1; I <= m - 2; ++I) {
    // I * grid_step is exact in both precisions (a 10-bit integer times a
    // float); the sum adds one rounding.
    const double steps = static_cast<double>(I) * static_cast<double>(grid_step);
    const double abscissa = steps + static_cast<double>(t(1));
    float grid_abscissa;
    if (!rounds_alike(abscissa, (std::fabs(steps) + std::fabs(static_cast<double>(t(1)))) * 0x1p-48,
                      grid_abscissa) ||
        !std::isfinite(grid_abscissa)) [[unlikely]] {
      grid_abscissa = store_single(static_cast<extended>(I) * grid_step + t(1));
    }
    grid_y(I + 1) = grid_abscissa;

    while (first_bracket < n - 1 && t(first_bracket + 1) < grid_abscissa) ++first_bracket;
    for (std::int32_t J = first_bracket; J <= n - 1 && t(J) <= grid_abscissa; ++J) {
      if (!(grid_abscissa <= t(J + 1))) continue;
      if (t(J) == t(J + 1)) {
        grid_s(I + 1) = store_single(0.5L * x(J) + 0.5L * x(J + 1));
      } else {
        // Two differences and their quotient: within 3 * 2^-53 of its size.
        const double slope = (static_cast<double>(x(J + 1)) - static_cast<double>(x(J))) /
                             (static_cast<double>(t(J + 1)) - static_cast<double>(t(J)));
        float bracket_slope;
        if (!rounds_alike(slope, std::fabs(slope) * 0x1p-48, bracket_slope) || !std::isfinite(bracket_slope))
            [[unlikely]] {
          bracket_slope = store_single((static_cast<extended>(x(J + 1)) - x(J)) /
                                       (static_cast<extended>(t(J + 1)) - t(J)));
        }
        // A difference, a product (within 2 * 2^-53 of its size) and a sum.
        const double rise = (static_cast<double>(grid_abscissa) - static_cast<double>(t(J))) *
                            static_cast<double>(bracket_slope);
        const double ordinate = rise + static_cast<double>(x(J));
        float grid_ordinate;
        if (!rounds_alike(ordinate, (std::fabs(rise) + std::fabs(static_cast<double>(x(J)))) * 0x1p-48,
                          grid_ordinate) ||
            !std::isfinite(grid_ordinate)) [[unlikely]] {
          grid_ordinate = store_single((static_cast<extended>(grid_abscissa) - t(J)) * bracket_slope + x(J));
        }
        grid_s(I + 1) = grid_ordinate;
      }
    }
  }
}

}  // namespace kav
