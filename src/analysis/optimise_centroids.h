// SPDX-License-Identifier: MIT
// Centroid optimisation.
//
// Each level set k brackets the minimum between y1(k) and y2(k). The centroid
// C(t, k) = y2(k) + t * (y1(k) - y2(k)) weights the left extremum by t. For a
// weight t the extremum estimate is the mean centroid and its scatter the
// centroid variance. optimise_centroids finds in closed form the weight t_opt
// of least variance and reports the optimal and the symmetric (t = 0.5)
// solutions with their entropies, the noise-propagation factor and errors.
//
// Three passes over the level sets: the means Md of the gaps y1 - y2 and M2
// of y2; the sums Suv, Suu of products of the gap deviations u and the y2
// deviations v, which give t_opt = -Suv / Suu (the least-squares minimiser of
// the scatter of v + t u) and the extremum points Md * t + M2; and the second
// moments Pvv, Puv, Puu, which give the variances
//
//   variance_opt = 2 t_opt Puv + t_opt^2 Puu + Pvv,
//   variance_sym = Puu / 4 + Pvv + Puv.
//
// The entropy of a solution is ln(variance), or ENTROPY_DEFAULT for a variance
// not above VARIANCE_FLOOR. The noise-propagation factor at t_opt is
// 3 sqrt(Nr) / sqrt(t_opt^2 + (1 - t_opt)^2), and an error is the r.m.s. of a
// solution's centroids times that factor.
//
// Example: level sets (1, 5), (2, 6), (3, 10) with smoothing_passes 2 give
// Md = -5, M2 = 7, Suv = -9, Suu = 6, t_opt = 1.5, extremum_opt = -0.5,
// extremum_sym = 4.5, variance_opt 0.16666651, variance_sym 2.1666665.
//
// When every gap deviation is zero (Suu = 0, for instance a single level set)
// the weight is undefined and t_opt is taken as 0.5. Without any level set the
// quotient 0/0 is the indefinite arithmetic fault. A variance that the
// arithmetic leaves slightly negative counts as 0.0 in every r.m.s. value.
#pragma once

#include <cstdint>

#include "common/fixed_array.h"

namespace kav {

struct CentroidResults {
  float t_opt = 0.0f;              // "t(*)"
  float extremum_opt = 0.0f;       // "To"
  float variance_opt = 0.0f;       // "Var(Cm)"
  float error_opt = 0.0f;          // "|e(To)|"
  float extremum_sym = 0.0f;       // "To(.5)"
  float variance_sym = 0.0f;       // "Var{To(.5)}"
  float error_sym = 0.0f;          // "|e(To)|" of the symmetric solution
  float entropy_opt = 0.0f;        // "H(Cm)"
  float entropy_sym = 0.0f;        // "H(c)"
  float noise_propagation = 0.0f;  // "q(Nr,t)"
};

// Reads level_y1, level_y2 (elements 1..level_count) and smoothing_passes;
// writes elements 1..level_count of the two work arrays and every result.
void optimise_centroids(const PointArray& level_y1, const PointArray& level_y2, std::int32_t level_count,
                        std::int32_t smoothing_passes, PointArray& gap_deviation, PointArray& y2_deviation,
                        CentroidResults& results);

// The r.m.s. of centroids of the given variance: its square root, a negative
// variance (coinciding centroids, rounded) counting as 0.0.
float centroid_rms(float variance);

// A variance at or below this has no logarithm: the float nearest to 1.9e-22.
inline constexpr float VARIANCE_FLOOR = 1.9e-22f;
// The entropy of a variance at or below VARIANCE_FLOOR.
inline constexpr float ENTROPY_DEFAULT = -50.0f;

namespace detail {

// The means and moments that optimise_centroids forms on its way.
struct CentroidMoments {
  float gap_mean = 0.0f;   // Md: mean of y1 - y2
  float y2_mean = 0.0f;    // M2: mean of y2
  float sum_uv = 0.0f;     // Suv: sum of gap deviation times y2 deviation
  float sum_uu = 0.0f;     // Suu: sum of squared gap deviations
  float moment_vv = 0.0f;  // Pvv: mean of squared y2 deviations
  float moment_uv = 0.0f;  // Puv: mean of y2 deviation times gap deviation
  float moment_uu = 0.0f;  // Puu: mean of squared gap deviations
};

// optimise_centroids, also handing out its means and moments.
void optimise_centroids(const PointArray& level_y1, const PointArray& level_y2, std::int32_t level_count,
                        std::int32_t smoothing_passes, PointArray& gap_deviation, PointArray& y2_deviation,
                        CentroidResults& results, CentroidMoments& moments);

}  // namespace detail

}  // namespace kav
