#include "analysis/optimise_centroids.h"

#include <cmath>

#include "common/arithmetic.h"

namespace kav {

float centroid_rms(float variance) {
  return variance > 0.0f ? square_root(variance) : 0.0f;
}

namespace {

double as_double(float x) {
  return static_cast<double>(x);
}

}  // namespace

namespace detail {

void optimise_centroids(const PointArray& level_y1, const PointArray& level_y2, std::int32_t level_count,
                        std::int32_t smoothing_passes, PointArray& gap_deviation, PointArray& y2_deviation,
                        CentroidResults& results, CentroidMoments& moments) {
  const std::int32_t K = level_count;
  auto y1 = [&level_y1](std::int32_t k) -> extended { return level_y1(k); };
  auto y2 = [&level_y2](std::int32_t k) -> extended { return level_y2(k); };

  // 1. Means: Md of the gaps y1 - y2, written as the difference y2 - y1 plus
  //    Md, and M2 of the right extrema.
  float gap_mean = 0.0f;  // Md
  float y2_mean = 0.0f;   // M2
  //    Every step is formed in double precision first (see
  //    decided_in_double): the gap step m - (d + m)/k as a mean step of -d,
  //    d = y2 - y1 carrying one rounding of its own.
  for (std::int32_t k = 1; k <= K; ++k) {
    const double gap = as_double(level_y2(k)) - as_double(level_y1(k));
    const double gap_step = mean_step_estimate(gap_mean, -gap, k);
    gap_mean =
        decided_in_double(gap_step, std::fabs(as_double(gap_mean)) + std::fabs(gap) + std::fabs(gap_step),
                          [&] { return store_single(gap_mean - ((y2(k) - y1(k)) + gap_mean) / k); });
    y2_mean = running_mean_step_fast(y2_mean, level_y2(k), k);
  }

  // 2. Single-precision deviations and the sums of their products.
  float sum_uv = 0.0f;  // Suv
  float sum_uu = 0.0f;  // Suu
  //    The products of two floats are exact in double precision as in
  //    extended; each sum adds one rounding.
  for (std::int32_t k = 1; k <= K; ++k) {
    const double gap = as_double(level_y1(k)) - as_double(level_y2(k));
    const double deviation = gap - as_double(gap_mean);
    gap_deviation(k) = decided_in_double(deviation, std::fabs(gap) + std::fabs(as_double(gap_mean)),
                                         [&] { return store_single((y1(k) - y2(k)) - gap_mean); });
    y2_deviation(k) = difference_of_floats(level_y2(k), y2_mean);
    const double product_uv = as_double(gap_deviation(k)) * as_double(y2_deviation(k));
    const double next_uv = product_uv + as_double(sum_uv);
    sum_uv = decided_in_double(next_uv, std::fabs(product_uv) + std::fabs(as_double(sum_uv)), [&] {
      return store_single(static_cast<extended>(gap_deviation(k)) * y2_deviation(k) + sum_uv);
    });
    const double product_uu = as_double(gap_deviation(k)) * as_double(gap_deviation(k));
    const double next_uu = product_uu + as_double(sum_uu);
    sum_uu = decided_in_double(next_uu, product_uu + std::fabs(as_double(sum_uu)), [&] {
      return store_single(static_cast<extended>(gap_deviation(k)) * gap_deviation(k) + sum_uu);
    });
  }

  // 3. The weight of least scatter and the two extremum points. When every
  //    gap deviation is zero all weights scatter alike and the symmetric
  //    weight stands; without level sets 0/0 remains, the indefinite fault.
  float t_opt = 0.5f;
  if (!(K >= 1 && sum_uu == 0.0f)) t_opt = store_single(-divide(sum_uv, sum_uu));
  const float extremum_opt = store_single(static_cast<extended>(gap_mean) * t_opt + y2_mean);
  const float extremum_sym = store_single(0.5L * gap_mean + y2_mean);

  // 4. Second moments. The deviations v and u stay in extended precision for
  //    Pvv and Puv; Puu uses u rounded to single precision.
  float moment_vv = 0.0f;  // Pvv
  float moment_uv = 0.0f;  // Puv
  float moment_uu = 0.0f;  // Puu
  //    In double precision v carries one rounding and u two, the second of
  //    them up to 2^-53 of |y1 - y2| + |u| (u may be far smaller than the
  //    gap): the sizes passed cover what that does to v u. u rounded to
  //    single precision is gap_deviation(k), formed the same way above.
  for (std::int32_t k = 1; k <= K; ++k) {
    const float rk = static_cast<float>(k);
    const double v = as_double(level_y2(k)) - as_double(y2_mean);
    const double vv = v * v;
    const double vv_step = mean_step_estimate(moment_vv, vv, k);
    moment_vv = decided_in_double(vv_step, std::fabs(as_double(moment_vv)) + vv + std::fabs(vv_step), [&] {
      const extended v_extended = y2(k) - y2_mean;
      return store_single(moment_vv - (moment_vv - v_extended * v_extended) / rk);
    });
    const double gap = as_double(level_y1(k)) - as_double(level_y2(k));
    const double u = gap - as_double(gap_mean);
    const double vu = v * u;
    const double vu_step = mean_step_estimate(moment_uv, vu, k);
    const double vu_size =
        std::fabs(as_double(moment_uv)) + std::fabs(vu_step) +
        2.0 * std::fabs(v) * (std::fabs(gap) + std::fabs(as_double(gap_mean)) + std::fabs(u));
    moment_uv = decided_in_double(vu_step, vu_size, [&] {
      const extended v_extended = y2(k) - y2_mean;
      const extended u_extended = (y1(k) - y2(k)) - gap_mean;
      return store_single(moment_uv - (moment_uv - v_extended * u_extended) / rk);
    });
    const float u2 = square_in_double(gap_deviation(k));
    moment_uu = running_mean_step_fast(moment_uu, u2, k);
  }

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
