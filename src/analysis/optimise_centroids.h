// Centroid optimisation.
//
// Each level set k brackets the minimum between y1(k) and y2(k). The centroid
// C(t, k) = y2(k) + t * (y1(k) - y2(k)) weights the left extremum by t. For a
// weight t the extremum estimate is the mean centroid and its scatter the
// centroid variance. optimise_centroids finds in closed form the weight t_opt
// of least variance and reports the optimal and the symmetric (t = 0.5)
// solutions with their entropies, the noise-propagation factor and errors.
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

}  // namespace kav
