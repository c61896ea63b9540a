// SPDX-License-Identifier: MIT
// The results of an analysis, each written once. Every place that shows a
// result is made from these two tables:
//
//   KAV_RESULT_ACCESSORS  the C++ accessors: engine::Analysis's (engine.h)
//                         and the public kav::Analysis's definitions
//                         (src/api/public_face.cpp; its declarations in kav/kav.h
//                         must match them, or the library does not build);
//   KAV_RESULT_VALUES     the values a person reads: the Python properties,
//                         in this order (and so to_dict's keys and ==), with
//                         their docstrings; kav-batch's columns and
//                         kav.table's (BATCH_RESULT_COLUMNS in engine.h), and
//                         the module's table kav._kav._RESULT_FIELDS, which
//                         the tests hold the typing stub and kav.table
//                         against.
//
// A new result: its stage writes it into AnalysisData
// (analysis/analysis_data.h), an accessor row reads it from there, a value
// row names it, and kav/kav.h and the stub declare it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "analysis/analysis_data.h"
#include "kav/types.h"

namespace kav::engine {

// The first `count` values of one of the analysis's arrays.
template <typename Array>
std::span<const float> first_values(const Array& array, std::int32_t count) {
  return {array.data(), static_cast<std::size_t>(count)};
}

inline Solution optimal_solution(const AnalysisData& d) {
  const CentroidResults& c = d.centroids;
  return {c.extremum_opt, c.error_opt, c.variance_opt, d.rms_opt, c.entropy_opt};
}

inline Solution symmetric_solution(const AnalysisData& d) {
  const CentroidResults& c = d.centroids;
  return {c.extremum_sym, c.error_sym, c.variance_sym, d.rms_sym, c.entropy_sym};
}

}  // namespace kav::engine

// X(type, name, value): the accessor `type name() const`, its value read
// from the AnalysisData d.
#define KAV_RESULT_ACCESSORS(X)                                                            \
  X(int, point_count, d.point_count)                                                       \
  X(int, smoothing_passes, d.smoothing_passes)                                             \
  X(int, level_count, d.level_count)                                                       \
  X(float, snr, d.snr)                                                                     \
  X(float, minimum, d.minimum_y)                                                           \
  X(float, t_opt, d.centroids.t_opt)                                                       \
  X(float, noise_propagation, d.centroids.noise_propagation)                               \
  X(Solution, optimal, optimal_solution(d))                                                \
  X(Solution, symmetric, symmetric_solution(d))                                            \
  X(std::span<const float>, series_t, first_values(d.series_t, d.point_count))             \
  X(std::span<const float>, series_x, first_values(d.series_x, d.point_count))             \
  X(std::span<const float>, grid_y, first_values(d.grid_y, d.point_count))                 \
  X(std::span<const float>, grid_s, first_values(d.grid_s, d.point_count))                 \
  X(std::span<const float>, level_y1, first_values(d.level_y1, d.level_count))             \
  X(std::span<const float>, level_y2, first_values(d.level_y2, d.level_count))             \
  X(std::span<const float>, level_s, first_values(d.level_s, d.level_count))               \
  X(std::span<const float>, level_centroid, first_values(d.level_centroid, d.level_count)) \
  X(std::span<const float>, restored_y, first_values(d.restored_y, d.restored_count))      \
  X(std::span<const float>, restored_s, first_values(d.restored_s, d.restored_count))

// X(name, kind, value, unit, column, position, doc): the result `name` (its
// Python attribute) of kind count, real or array, read as `a.value` from an
// engine::Analysis a, in the unit "t", "t^2" or "" (a count or a pure
// number); `column` is kav-batch's column for it ("": none) at `position`
// among the result columns (0: n, then 1, 2, ...; -1: none); `doc` is its
// docstring.
#define KAV_RESULT_VALUES(X)                                                                            \
  X(point_count, count, point_count(), "", "n", 0, "N: the pairs analysed.")                            \
  X(smoothing_passes, count, smoothing_passes(), "", "", -1,                                            \
    "Nr = floor(sqrt(N)): the passes of the three-point moving average.")                               \
  X(level_count, count, level_count(), "", "", -1, "The level sets.")                                   \
  X(snr, real, snr(), "", "snr", 6, "SNR: the signal-to-noise ratio (1e7 for a noiseless signal).")     \
  X(minimum, real, minimum(), "t", "", -1,                                                              \
    "The abscissa of the lowest point of the smoothed grid (unit of t).")                               \
  X(optimal_weight, real, t_opt(), "", "t_opt", 1, "t(*): the centroid weight of least scatter.")       \
  X(noise_propagation, real, noise_propagation(), "", "noise_propagation", 5,                           \
    "q(Nr,t): the noise-propagation factor at t(*).")                                                   \
  X(extremum, real, optimal().extremum, "t", "extremum_opt", 7,                                         \
    "To: the optimal extremum point (unit of t). On skewed dips it is the better estimate; on\n"        \
    "symmetric dips symmetric_extremum, To(.5), usually is, also with a gap on one flank.")             \
  X(error, real, optimal().error, "t", "error_opt", 8,                                                  \
    "|e(To)|: the computed error of To (unit of t). A bound, not one sigma: the true error was\n"       \
    "within it in about 98 % of the runs of the accuracy study (docs/accuracy/claims.md), the\n"        \
    "median of |error| / |e(To)| 0.067. For a one-sigma error use kav.bootstrap().")                    \
  X(variance, real, optimal().variance, "t^2", "variance_opt", 2,                                       \
    "Var(Cm): the minimum centroid variance (unit of t squared).")                                      \
  X(rms, real, optimal().rms, "t", "rms_opt", 3, "s: the r.m.s. of the optimal centroids (unit of t).") \
  X(entropy, real, optimal().entropy, "", "entropy_opt", 4,                                             \
    "H(Cm): the entropy of the centroids, ln(Var(Cm)), -50 for a variance not above 1.9e-22.")          \
  X(symmetric_extremum, real, symmetric().extremum, "t", "extremum_sym", 9,                             \
    "To(.5): the extremum under symmetry, t = 0.5 (unit of t). More accurate than To on\n"              \
    "symmetric dips, also with a gap on one flank; less on skewed dips.")                               \
  X(symmetric_error, real, symmetric().error, "t", "error_sym", 11,                                     \
    "|e(To)| of the symmetric solution (unit of t): a bound, as error is.")                             \
  X(symmetric_variance, real, symmetric().variance, "t^2", "variance_sym", 10,                          \
    "Var{To(.5)}: the centroid variance under symmetry (unit of t squared).")                           \
  X(symmetric_rms, real, symmetric().rms, "t", "", -1, "s of the symmetric solution (unit of t).")      \
  X(symmetric_entropy, real, symmetric().entropy, "", "", -1,                                           \
    "H(c): the differential entropy of the symmetric centroids.")                                       \
  X(series_t, array, series_t(), "t", "", -1, "The times, ordered (N).")                                \
  X(series_x, array, series_x(), "", "", -1, "The values, in the order of the times (N).")              \
  X(grid_y, array, grid_y(), "t", "", -1, "The uniform grid (N).")                                      \
  X(grid_s, array, grid_s(), "", "", -1, "The smoothed signal on the grid (N).")                        \
  X(level_y1, array, level_y1(), "t", "", -1, "y1(S): the left extremum of each level set.")            \
  X(level_y2, array, level_y2(), "t", "", -1, "y2(S): the right extremum of each level set.")           \
  X(level_s, array, level_s(), "", "", -1, "Sv(y): the level of each level set.")                       \
  X(level_centroid, array, level_centroid(), "t", "", -1,                                               \
    "T(.5,k) = (y1 + y2) / 2: the symmetric centroid of each level set.")                               \
  X(restored_y, array, restored_y(), "t", "", -1,                                                       \
    "y(S): the abscissae of the restored signal (2 per level set, ordered).")                           \
  X(restored_s, array, restored_s(), "", "", -1, "S(y): the values of the restored signal.")
