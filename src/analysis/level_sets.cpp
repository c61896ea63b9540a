// SPDX-License-Identifier: MIT
#include "analysis/level_sets.h"

#include <cstdint>

#include "common/arithmetic.h"
#include "common/rank_sort.h"

namespace kav {
namespace {

// The crossing of the level through the interval from (y0, a) to (y1, b),
// a != b, with the level between them: f = (level - a) / (b - a), then
// (1 - f) y0 + f y1, each stored. In extended precision: x87 divides in one
// instruction, and the crossings of different levels do not wait for each
// other, so a double estimate with its checks would only add instructions.
// Neither store can fault: f lies in [0, 1], the crossing between y0 and y1.
float crossing_of(float level, float a, float b, float y0, float y1) {
  const float f = store_single_in_range((static_cast<extended>(level) - a) / (static_cast<extended>(b) - a));
  return store_single_in_range((1.0L - f) * y0 + static_cast<extended>(f) * y1);
}

}  // namespace

void find_level_sets(const PointArray& grid_y, const PointArray& grid_s, std::int32_t point_count,
                     float minimum_y, PointArray& level_y1, PointArray& level_y2, PointArray& level_s,
                     std::int32_t& level_count, LevelSweep& sweep) {
  // 1. No level set yet; without an interior point there is none at all.
  level_count = 0;
  if (point_count < 3) return;

  // 2. A level must lie at or below both ends.
  const float level_bound = grid_s(point_count) <= grid_s(1) ? grid_s(point_count) : grid_s(1);

  // 3. Every interior grid value within the bound is a level, in grid order;
  //    equal values give level sets of their own.
  for (std::int32_t i = 2; i <= point_count - 1; ++i) {
    if (grid_s(i) <= level_bound) {
      ++level_count;
      level_s(level_count) = grid_s(i);
    }
  }
  if (level_count == 0) return;

  // 4. The crossings of every level, found interval by interval instead of
  //    level by level. An interval from a to b crosses exactly the levels
  //    between its ends: a <= level < b rising, b < level <= a falling,
  //    level = a = b flat; the last one also meets the levels equal to b
  //    alone. Among the levels ordered by value these form one contiguous
  //    range, and each level of it takes its crossing, computed with its own
  //    value, in ascending interval order as its own scan would. Nothing
  //    here can fault (the grid values are finite, f lies in [0, 1], a
  //    crossing between its interval's abscissae, a mean between its
  //    crossings), so taking the levels together changes no outcome.
  //    Levels that are the same float (the same rank, zeros apart) meet the
  //    same crossings in the same order and end with the same means: each
  //    such value is swept once, as one distinct level, and its means are
  //    handed to every level that holds it.
  for (std::int32_t k = 1; k <= level_count; ++k) {
    sweep.by_value[k - 1] =
        std::uint64_t{value_rank_zeros_apart(level_s(k))} << 32 | static_cast<std::uint32_t>(k);
  }
  sort_by_rank(sweep.by_value, level_count, sweep.radix_spare);
  std::int32_t distinct_count = 0;
  for (std::int32_t r = 0; r < level_count; ++r) {
    if (r == 0 || (sweep.by_value[r] >> 32) != (sweep.by_value[r - 1] >> 32)) {
      const std::int32_t k = static_cast<std::int32_t>(sweep.by_value[r] & 0xffffffffu);
      sweep.value[distinct_count] = level_s(k);
      sweep.y1[distinct_count] = 0.0f;
      sweep.y2[distinct_count] = 0.0f;
      sweep.left_count[distinct_count] = 0;
      sweep.right_count[distinct_count] = 0;
      ++distinct_count;
    }
    sweep.distinct[(sweep.by_value[r] & 0xffffffffu) - 1] = distinct_count - 1;
  }
  // Where a grid value falls among the distinct levels: below it are the
  // levels < v, at_or_below those <= v. Both follow the signal from point to
  // point, stepping over exactly the levels that an interval crosses.
  struct Cursor {
    const float* value;  // the distinct levels by value
    std::int32_t below = 0;
    std::int32_t at_or_below = 0;
    void move_to(float v, std::int32_t count) {
      while (below > 0 && value[below - 1] >= v) --below;
      while (below < count && value[below] < v) ++below;
      while (at_or_below > 0 && value[at_or_below - 1] > v) --at_or_below;
      while (at_or_below < count && value[at_or_below] <= v) ++at_or_below;
    }
  };
  auto classify = [&](std::int32_t d, float crossing) {
    // The extended step: the means of different levels do not wait for
    // each other, so the sweep is bound by the number of operations, not by
    // a chain, and the double estimate's checks measured slower here.
    if (crossing <= minimum_y) sweep.y1[d] = running_mean_step(sweep.y1[d], crossing, ++sweep.left_count[d]);
    if (crossing >= minimum_y) sweep.y2[d] = running_mean_step(sweep.y2[d], crossing, ++sweep.right_count[d]);
  };
  Cursor at_a{sweep.value};
  at_a.move_to(grid_s(1), distinct_count);
  for (std::int32_t j = 1; j <= point_count - 1; ++j) {
    const float a = grid_s(j);
    const float b = grid_s(j + 1);
    Cursor at_b = at_a;
    at_b.move_to(b, distinct_count);
    if (a == b) {
      if (at_a.below < at_a.at_or_below) {
        const float midpoint = store_single_in_range(0.5L * grid_y(j) + 0.5L * grid_y(j + 1));
        for (std::int32_t d = at_a.below; d < at_a.at_or_below; ++d) classify(d, midpoint);
      }
    } else {
      const std::int32_t from = a < b ? at_a.below : at_b.at_or_below;
      const std::int32_t to = a < b ? at_b.below : at_a.at_or_below;
      for (std::int32_t d = from; d < to; ++d)
        classify(d, crossing_of(sweep.value[d], a, b, grid_y(j), grid_y(j + 1)));
      if (j == point_count - 1) {
        for (std::int32_t d = at_b.below; d < at_b.at_or_below; ++d) classify(d, grid_y(point_count));
      }
    }
    at_a = at_b;
  }
  // The levels equal to the last grid value whose right side found nothing
  // take the last grid point as their last crossing.
  for (std::int32_t d = at_a.below; d < at_a.at_or_below; ++d) {
    if (sweep.right_count[d] == 0) classify(d, grid_y(point_count));
  }

  // 5. The two means of every level; a side without crossings keeps 0.0.
  for (std::int32_t k = 1; k <= level_count; ++k) {
    level_y1(k) = sweep.y1[sweep.distinct[k - 1]];
    level_y2(k) = sweep.y2[sweep.distinct[k - 1]];
  }
}

}  // namespace kav
