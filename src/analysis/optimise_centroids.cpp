// SPDX-License-Identifier: MIT
#include "analysis/optimise_centroids.h"

#include <cmath>

#include "common/arithmetic.h"

namespace kav {

float centroid_rms(float variance) {
  return variance > 0.0f ? square_root(variance) : 0.0f;
}

namespace detail {

void optimise_centroids(const PointArray& level_y1, const PointArray& level_y2, std::int32_t level_count,
                        std::int32_t smoothing_passes, PointArray& gap_deviation, PointArray& y2_deviation,
                        CentroidResults& results, CentroidMoments& moments) {
  const std::int32_t K = level_count;
  auto y1 = [&level_y1](std::int32_t k) -> extended { return level_y1(k); };
  auto y2 = [&level_y2](std::int32_t k) -> extended { return level_y2(k); };

  // 1. Means: Md of the gaps y1 - y2, written as the difference y2 - y1 plus
  //    Md, and M2 of the right extrema. Each step is found from a double
  //    estimate (running_mean_step_estimated), the extended expression
  //    deciding where the estimate is too close to call. The gap y1 - y2 in
  //    double precision lies within 2^-53 of its size of the exact one.
  float gap_mean = 0.0f;  // Md
  float y2_mean = 0.0f;   // M2
  for (std::int32_t k = 1; k <= K; ++k) {
    const double gap = static_cast<double>(level_y1(k)) - static_cast<double>(level_y2(k));
    gap_mean = running_mean_step_estimated(gap_mean, gap, std::fabs(gap), k, [&, k] {
      return store_single(gap_mean - ((y2(k) - y1(k)) + gap_mean) / k);
    });
    y2_mean = running_mean_step_fast(y2_mean, level_y2(k), k);
  }

  // 2 and 4 in one sweep. The sums of step 2 and the moments of step 4 need
  // only the two means, and each is a chain of its own in index order, as
  // the steps write them: taken together, the five chains wait for each
  // other nowhere and run side by side, with the same operations in the same
  // order for each. Every fault on the way is the overflow of a store, as
  // before, wherever it meets it first. The sweep is bound by its number of
  // operations rather than by a chain, so the steps stay in extended
  // precision: double estimates with their checks measured no faster here.
  //
  // 2. Single-precision deviations and the sums of their products.
  // 4. Second moments. The deviations v and u stay in extended precision for
  //    Pvv and Puv; Puu uses u rounded to single precision.
  float sum_uv = 0.0f;     // Suv
  float sum_uu = 0.0f;     // Suu
  float moment_vv = 0.0f;  // Pvv
  float moment_uv = 0.0f;  // Puv
  float moment_uu = 0.0f;  // Puu
  for (std::int32_t k = 1; k <= K; ++k) {
    gap_deviation(k) = store_single((y1(k) - y2(k)) - gap_mean);
    y2_deviation(k) = store_single(y2(k) - y2_mean);
    sum_uv = store_single(static_cast<extended>(gap_deviation(k)) * y2_deviation(k) + sum_uv);
    sum_uu = store_single(static_cast<extended>(gap_deviation(k)) * gap_deviation(k) + sum_uu);

    const float rk = static_cast<float>(k);
    const extended v = y2(k) - y2_mean;
    moment_vv = store_single(moment_vv - (moment_vv - v * v) / rk);
    const extended u = (y1(k) - y2(k)) - gap_mean;
    moment_uv = store_single(moment_uv - (moment_uv - v * u) / rk);
    // u rounded to single precision is the gap deviation stored above: the
    // same expression, rounded once.
    const float u2 = square(gap_deviation(k));
    moment_uu = store_single(moment_uu - (static_cast<extended>(moment_uu) - u2) / rk);
  }

  // 3. The weight of least scatter and the two extremum points. When every
  //    gap deviation is zero all weights scatter alike and the symmetric
  //    weight stands; without level sets 0/0 remains, the indefinite fault.
  float t_opt = 0.5f;
  if (!(K >= 1 && sum_uu == 0.0f)) t_opt = store_single(-divide(sum_uv, sum_uu));
  const float extremum_opt = store_single(static_cast<extended>(gap_mean) * t_opt + y2_mean);
  const float extremum_sym = store_single(0.5L * gap_mean + y2_mean);

  // 5. The centroid variances at the two weights.
  const float variance_opt = store_single(
      ((2.0L * t_opt) * moment_uv + (static_cast<extended>(t_opt) * t_opt) * moment_uu) + moment_vv);
  const float variance_sym = store_single((0.25L * moment_uu + moment_vv) + moment_uv);

  // 6. Entropies, where the variance allows a logarithm.
  float entropy_opt = ENTROPY_DEFAULT;
  if (variance_opt > VARIANCE_FLOOR) entropy_opt = natural_log(variance_opt);
  float entropy_sym = ENTROPY_DEFAULT;
  if (variance_sym > VARIANCE_FLOOR) entropy_sym = natural_log(variance_sym);

  // 7. The noise-propagation factor at t_opt and the errors of both
  //    solutions; d = t^2 + (1 - t)^2 is never below 0.5.
  const float w = store_single(3.0L * square_root(static_cast<float>(smoothing_passes)));
  const float d =
      store_single(((static_cast<extended>(t_opt) * t_opt) * 2.0L - 2 * static_cast<extended>(t_opt)) + 1.0L);
  const float r = store_single(1.0L / square_root(d));
  const float noise_propagation = store_single(static_cast<extended>(w) * r);
  const float error_opt = store_single(static_cast<extended>(centroid_rms(variance_opt)) * noise_propagation);
  const float error_sym = store_single(static_cast<extended>(centroid_rms(variance_sym)) * noise_propagation);

  results = {t_opt,        extremum_opt, variance_opt, error_opt,   extremum_sym,
             variance_sym, error_sym,    entropy_opt,  entropy_sym, noise_propagation};
  moments = {gap_mean, y2_mean, sum_uv, sum_uu, moment_vv, moment_uv, moment_uu};
}

}  // namespace detail

void optimise_centroids(const PointArray& level_y1, const PointArray& level_y2, std::int32_t level_count,
                        std::int32_t smoothing_passes, PointArray& gap_deviation, PointArray& y2_deviation,
                        CentroidResults& results) {
  detail::CentroidMoments moments;
  detail::optimise_centroids(level_y1, level_y2, level_count, smoothing_passes, gap_deviation, y2_deviation,
                             results, moments);
}

}  // namespace kav
