#include "series/smooth_series.h"

#include <utility>

#include "common/arithmetic.h"

namespace kav {

namespace detail {

float signal_to_noise(float series_variance, float noise_variance) {
  float snr = NOISELESS_SNR;
  if (noise_variance > MIN_NOISE_VARIANCE) {
    snr = store_single(divide(static_cast<extended>(series_variance) - noise_variance, noise_variance));
  }
  return snr;
}

void smooth_series(PointArray& grid_s, std::int32_t n, std::int32_t& smoothing_passes, float& snr,
                   SmoothingScratch& scratch, SeriesStatistics& statistics) {
  PointArray& unsmoothed_s = scratch.unsmoothed_s;
  PointArray& smoothing_work = scratch.smoothing_work;

  // 1. The mean of the signal.
  float series_mean = 0.0f;
  for (std::int32_t I = 1; I <= n; ++I) series_mean = running_mean_step_fast(series_mean, grid_s(I), I);

  // 2. Its population variance: the mean of the rounded squares of the
  //    rounded deviations.
  float series_variance = 0.0f;
  for (std::int32_t I = 1; I <= n; ++I) {
    const float deviation = difference_of_floats(grid_s(I), series_mean);
    const float deviation_squared = square_in_double(deviation);
    series_variance = running_mean_step_fast(series_variance, deviation_squared, I);
  }

  // 3. Keep the signal as it is.
  for (std::int32_t I = 1; I <= n; ++I) unsmoothed_s(I) = grid_s(I);

  // 4. The number of passes: the integer part of the single-precision root.
  smoothing_passes = truncate_to_int32(square_root(static_cast<float>(n)));

  // 5. Three-point moving averages; every pass reads only the values of the
  //    pass before, and the end points never change. A mean of three finite
  //    floats lies between them: no pass can fault. The passes go back and
  //    forth between grid_s and smoothing_work; the last one is in grid_s.
  PointArray* from = &grid_s;
  PointArray* to = &smoothing_work;
  for (std::int32_t pass = 1; pass <= smoothing_passes; ++pass) {
    const PointArray& before = *from;
    PointArray& after = *to;
    after(1) = before(1);
    after(n) = before(n);
    for (std::int32_t I = 2; I <= n - 1; ++I) {
      after(I) =
          store_single_in_range(((static_cast<extended>(before(I - 1)) + before(I)) + before(I + 1)) / 3.0L);
    }
    std::swap(from, to);
  }
  if (from != &grid_s) {
    for (std::int32_t I = 1; I <= n; ++I) grid_s(I) = (*from)(I);
  }

  // 6. The mean of what the smoothing removed.
  float noise_mean = 0.0f;
  for (std::int32_t I = 1; I <= n; ++I) {
    const float noise_residual = difference_of_floats(unsmoothed_s(I), grid_s(I));
    noise_mean = running_mean_step_fast(noise_mean, noise_residual, I);
  }

  // 7. Its population variance, the residuals formed again.
  float noise_variance = 0.0f;
  for (std::int32_t I = 1; I <= n; ++I) {
    const float noise_residual = difference_of_floats(unsmoothed_s(I), grid_s(I));
    const float deviation = difference_of_floats(noise_residual, noise_mean);
    const float deviation_squared = square_in_double(deviation);
    noise_variance = running_mean_step_fast(noise_variance, deviation_squared, I);
  }

  // 8. The ratio of the two spreads.
  snr = signal_to_noise(series_variance, noise_variance);

  statistics = {series_mean, series_variance, noise_mean, noise_variance};
}

}  // namespace detail

void smooth_series(PointArray& grid_s, std::int32_t n, std::int32_t& smoothing_passes, float& snr,
                   SmoothingScratch& scratch) {
  detail::SeriesStatistics statistics;
  detail::smooth_series(grid_s, n, smoothing_passes, snr, scratch, statistics);
}

}  // namespace kav
