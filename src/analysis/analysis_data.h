// SPDX-License-Identifier: MIT
// Everything one analysis of a series computes, and the room its stages work
// in. The caller owns both: an analysis keeps nothing anywhere else, so
// analyses with their own AnalysisData and AnalysisScratch run at once on
// different threads.
#pragma once

#include <cstdint>

#include "analysis/level_sets.h"
#include "analysis/optimise_centroids.h"
#include "common/fixed_array.h"
#include "series/smooth_series.h"
#include "series/sort_by_time.h"

namespace kav {

struct AnalysisData {
  // The pairs, ordered by time.
  PointArray series_t;
  PointArray series_x;
  std::int32_t point_count = 0;  // 3 <= point_count <= MAX_POINTS once analysed

  // The uniform grid and the smoothed signal on it.
  PointArray grid_y;
  PointArray grid_s;
  std::int32_t smoothing_passes = 0;
  float snr = 0.0f;

  // The abscissa of the lowest grid point of the smoothed signal.
  float minimum_y = 0.0f;

  // The level sets, in ascending order of the grid index of their level,
  // with the symmetric centroid T(.5,k) = (y2 + y1) / 2 of each.
  PointArray level_y1;
  PointArray level_y2;
  PointArray level_s;
  PointArray level_centroid;
  std::int32_t level_count = 0;  // 1 <= level_count <= point_count - 2 once analysed

  CentroidResults centroids;
  // The r.m.s. of the centroids of the optimal and of the symmetric solution.
  float rms_opt = 0.0f;
  float rms_sym = 0.0f;

  // The restored signal: two points per level set, ordered by abscissa.
  RestoredArray restored_y;
  RestoredArray restored_s;
  std::int32_t restored_count = 0;  // == 2 * level_count
};

// Scratch of the stages. Nothing in it is read before a stage writes it, so
// one AnalysisScratch serves any number of analyses one after the other.
struct AnalysisScratch {
  SortScratch sort;
  SmoothingScratch smoothing;
  LevelSweep level_sweep;
  PointArray gap_deviation;
  PointArray y2_deviation;
};

}  // namespace kav
