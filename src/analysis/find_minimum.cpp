// SPDX-License-Identifier: MIT
#include "analysis/find_minimum.h"

namespace kav {

float find_minimum(const PointArray& grid_y, const PointArray& grid_s, std::int32_t point_count) {
  // 1. Start from the first grid point.
  float minimum_y = grid_y(1);
  float running_minimum = grid_s(1);

  // 2. Every value at or below the running minimum takes its place.
  for (std::int32_t i = 2; i <= point_count; ++i) {
    if (grid_s(i) <= running_minimum) {
      minimum_y = grid_y(i);
      running_minimum = grid_s(i);
    }
  }

  // 3. The abscissa of the last smallest value.
  return minimum_y;
}

}  // namespace kav
