// SPDX-License-Identifier: MIT
#include "analysis/restore_signal.h"

namespace kav {

void restore_signal(const PointArray& level_y1, const PointArray& level_y2, const PointArray& level_s,
                    std::int32_t level_count, RestoredArray& restored_y, RestoredArray& restored_s,
                    std::int32_t& restored_count, SortScratch& scratch) {
  // 1. Both extrema of every level set, at the level's value.
  for (std::int32_t k = 1; k <= level_count; ++k) {
    const std::int32_t j = 2 * k - 1;
    restored_y(j) = level_y1(k);
    restored_s(j) = level_s(k);
    restored_y(j + 1) = level_y2(k);
    restored_s(j + 1) = level_s(k);
  }

  // 2. Two points per level set.
  restored_count = 2 * level_count;

  // 3. In ascending order of abscissa.
  sort_by_time(restored_y, restored_s, restored_count, scratch);
}

}  // namespace kav
