#include "analysis/level_sets.h"

#include "common/arithmetic.h"

namespace kav {

LevelSetExtrema level_set_extrema(const PointArray& grid_y, const PointArray& grid_s, float level,
                                  float minimum_y, std::int32_t point_count) {
  // 1. Both sides start without crossings. Rather than listing its crossings,
  //    each side keeps their running mean as they are found, which is the
  //    same running mean over the same values in the same order.
  float y1 = 0.0f;
  float y2 = 0.0f;
  std::int32_t left_count = 0;
  std::int32_t right_count = 0;

  // 3. Every crossing that step 2 finds is classified at once: at or left of
  //    the minimum it enters y1, at or right of it y2, at the minimum both.
  auto classify = [&](float crossing) {
    if (crossing <= minimum_y) y1 = running_mean_step(y1, crossing, ++left_count);
    if (crossing >= minimum_y) y2 = running_mean_step(y2, crossing, ++right_count);
  };

  // 2. Every interval, from the first, gives at most one crossing.
  for (std::int32_t j = 1; j <= point_count - 1; ++j) {
    const float a = grid_s(j);
    const float b = grid_s(j + 1);
    if (a == level && b == level) {
      // Flat at the level: the midpoint.
      classify(store_single(0.5L * grid_y(j) + 0.5L * grid_y(j + 1)));
    } else if ((a >= level && level > b) || (a <= level && level < b)) {
      // Through the level: b differs from the level, so b - a is never 0.
      const float f = store_single((static_cast<extended>(level) - a) / (static_cast<extended>(b) - a));
      classify(store_single((1.0L - f) * grid_y(j) + static_cast<extended>(f) * grid_y(j + 1)));
    } else if (j == point_count - 1 && b == level) {
      // The last grid point on the level, reached from off the level: no
      // interval after it would count it, so it is a crossing of its own.
      classify(grid_y(point_count));
    }
  }

  // 4. The two means; a side without crossings keeps 0.0.
  return {y1, y2};
}

void find_level_sets(const PointArray& grid_y, const PointArray& grid_s, std::int32_t point_count,
                     float minimum_y, PointArray& level_y1, PointArray& level_y2, PointArray& level_s,
                     std::int32_t& level_count) {
  // 1. No level set yet; without an interior point there is none at all.
  level_count = 0;
  if (point_count < 3) return;

  // 2. A level must lie at or below both ends.
  const float level_bound = grid_s(point_count) <= grid_s(1) ? grid_s(point_count) : grid_s(1);

  // 3. Every interior grid value within the bound is a level, in grid order;
  //    equal values give level sets of their own.
  for (std::int32_t i = 2; i <= point_count - 1; ++i) {
    if (grid_s(i) <= level_bound) {
      const float level = grid_s(i);
      const LevelSetExtrema extrema = level_set_extrema(grid_y, grid_s, level, minimum_y, point_count);
      ++level_count;
      level_y1(level_count) = extrema.y1;
      level_y2(level_count) = extrema.y2;
      level_s(level_count) = level;
    }
  }
}

}  // namespace kav
