// Every array and scalar of a run. The run owns one RunData for its whole
// length; it holds zeros when the run starts and is never allocated or freed
// while the run proceeds. Stages receive its members by reference.
#pragma once

#include <cstdint>

#include "analysis/optimise_centroids.h"
#include "common/capacity.h"
#include "common/fixed_array.h"

namespace kav {

struct RunData {
  // The pairs as read, reordered in place by sort_by_time.
  PointArray series_t;
  PointArray series_x;
  std::int32_t point_count = 0;  // 0 <= point_count <= MAX_POINTS

  // The uniform grid; grid_s is smoothed in place.
  PointArray grid_y;
  PointArray grid_s;
  std::int32_t smoothing_passes = 0;
  float snr = 0.0f;

  float minimum_y = 0.0f;

  // The level sets, in ascending order of the grid index of their level.
  PointArray level_y1;
  PointArray level_y2;
  PointArray level_s;
  std::int32_t level_count = 0;  // level_count <= point_count - 2

  // Work arrays of the centroid optimisation.
  PointArray gap_deviation;
  PointArray y2_deviation;
  CentroidResults centroids;

  // The restored signal: two points per level set.
  RestoredArray restored_y;
  RestoredArray restored_s;
  std::int32_t restored_count = 0;  // == 2 * level_count
};

}  // namespace kav
