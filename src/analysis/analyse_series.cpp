// SPDX-License-Identifier: MIT
#include "analysis/analyse_series.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "analysis/find_minimum.h"
#include "analysis/level_sets.h"
#include "analysis/optimise_centroids.h"
#include "analysis/restore_signal.h"
#include "common/arithmetic.h"
#include "common/capacity.h"
#include "common/checks.h"
#include "common/run_failure.h"
#include "series/resample_uniform.h"
#include "series/smooth_series.h"
#include "series/sort_by_time.h"

namespace kav {
namespace {

constexpr std::string_view NO_LEVEL_SET_MESSAGE =
    "No level set: no interior point of the smoothed signal lies at or below both of its ends";

// Whether values(1..count) never decrease: the order that the ordering, the
// resampling and the restoration each leave.
template <int Capacity>
bool never_decreases(const FixedArray<float, Capacity>& values, std::int32_t count) {
  // A count of 0 or 1 skips the loop and passes.
  for (std::int32_t i = 2; i <= count; ++i) {
    // Equal neighbours pass, so repeated times are accepted. The negated comparison also rejects a
    // NaN, which a plain test for a decrease would let through.
    if (!(values(i - 1) <= values(i))) return false;
  }
  return true;
}

void require_finite(std::span<const float> values, const char* name) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) {
      throw std::invalid_argument(std::string(name) + "[" + std::to_string(i) + "] is not a finite number");
    }
  }
}

}  // namespace

void refuse_point_count(std::int32_t point_count) {
  char message[FAILURE_FIELD_CAPACITY];
  if (point_count < 3) {
    std::snprintf(message, sizeof message, "Too few data points: N=%d, at least 3 are needed", point_count);
    refuse_series(message);
  }
  if (point_count > MAX_POINTS) {
    std::snprintf(message, sizeof message, "Too many data points: N=%d, at most %d can be analysed",
                  point_count, MAX_POINTS);
    refuse_series(message);
  }
}

void clear_analysis(AnalysisData& data) {
  data.point_count = 0;
  data.level_count = 0;
  data.restored_count = 0;
  data.smoothing_passes = 0;
  data.snr = 0.0f;
  data.minimum_y = 0.0f;
  data.centroids = CentroidResults{};
  data.rms_opt = 0.0f;
  data.rms_sym = 0.0f;
}

void analyse_series(const float* t, const float* x, std::int32_t count, AnalysisScratch& scratch,
                    AnalysisData& data) {
  // Cleared before the count is checked, so that a refused series also wipes the results of the
  // previous analysis.
  clear_analysis(data);
  // Must precede the copies: a negative count would turn into a huge byte size, and one above
  // MAX_POINTS is more than an analysis has room for.
  refuse_point_count(count);
  const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(count);
  std::memcpy(data.series_t.data(), t, bytes);
  std::memcpy(data.series_x.data(), x, bytes);
  const std::int32_t n = count;

  // Each stage's exit is checked for what the stage states of its result, in
  // the builds with checks (common/checks.h).
  sort_by_time(data.series_t, data.series_x, n, scratch.sort);
  KAV_CHECK(never_decreases(data.series_t, n));
  resample_uniform(data.series_t, data.series_x, n, n, data.grid_y, data.grid_s);
  KAV_CHECK(data.grid_y(1) == data.series_t(1) && data.grid_y(n) == data.series_t(n));
  KAV_CHECK(never_decreases(data.grid_y, n));
  smooth_series(data.grid_s, n, data.smoothing_passes, data.snr, scratch.smoothing);
  // For N = 9 three passes hold (3 * 3 <= 9), while four would fail (16 > 9).
  KAV_CHECK(data.smoothing_passes >= 1 && data.smoothing_passes * data.smoothing_passes <= n);
  data.minimum_y = find_minimum(data.grid_y, data.grid_s, n);
  std::int32_t level_count = 0;
  find_level_sets(data.grid_y, data.grid_s, n, data.minimum_y, data.level_y1, data.level_y2, data.level_s,
                  level_count, scratch.level_sweep);
  // The two end points are never levels, so nine points give at most seven level sets.
  KAV_CHECK(level_count >= 0 && level_count <= n - 2);
  // Stops here so that the centroid optimisation always has at least one level set.
  if (level_count == 0) refuse_series(NO_LEVEL_SET_MESSAGE);
  optimise_centroids(data.level_y1, data.level_y2, level_count, data.smoothing_passes, scratch.gap_deviation,
                     scratch.y2_deviation, data.centroids);
  std::int32_t restored_count = 0;
  restore_signal(data.level_y1, data.level_y2, data.level_s, level_count, data.restored_y, data.restored_s,
                 restored_count, scratch.sort);
  KAV_CHECK(restored_count == 2 * level_count && restored_count <= RESTORED_CAPACITY);
  KAV_CHECK(never_decreases(data.restored_y, restored_count));

  // The midpoint of every level set, as the report lists it beside the set.
  for (std::int32_t k = 1; k <= level_count; ++k) {
    // The cast makes the sum and the halving run in extended precision, with one rounding when
    // stored: 2 and 8.5 give 5.25.
    data.level_centroid(k) =
        store_single((static_cast<extended>(data.level_y2(k)) + data.level_y1(k)) * 0.5L);
  }
  data.rms_opt = centroid_rms(data.centroids.variance_opt);
  data.rms_sym = centroid_rms(data.centroids.variance_sym);

  // The counts last: only a complete analysis has any.
  data.point_count = n;
  data.level_count = level_count;
  data.restored_count = restored_count;
}

void analyse_pairs(std::span<const float> t, std::span<const float> x, AnalysisScratch& scratch,
                   AnalysisData& data) {
  clear_analysis(data);
  if (t.size() != x.size()) {
    throw std::invalid_argument("t and x differ in length: " + std::to_string(t.size()) + " and " +
                                std::to_string(x.size()));
  }
  require_finite(t, "t");
  require_finite(x, "x");
  // The refusal names the count as given, up to the largest int.
  const std::int32_t count =
      t.size() > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(t.size());
  analyse_series(t.data(), x.data(), count, scratch, data);
}

}  // namespace kav
