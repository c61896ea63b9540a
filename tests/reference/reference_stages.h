// SPDX-License-Identifier: MIT
// The straightforward procedures of the stages that have a faster path in the
// program: each one exactly as the algorithm is written, step by step, with
// every comparison, every interval test and every stored value in the
// algorithm's own order. The differential tests hold the program's stages to
// them bit for bit, faults included.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "analysis/optimise_centroids.h"
#include "common/arithmetic.h"
#include "common/fixed_array.h"
#include "common/run_failure.h"
#include "series/smooth_series.h"

namespace kav::reference {

// Ordering by time: the exchange sort. Position I receives the smallest key
// of positions I..count, comparing against the current key(I) at every J; a
// key that is not a number faults when it is compared.
inline void sort_by_time(float* key, float* carried, int count) {
  auto key_at = [key](int i) -> float& { return key[i - 1]; };
  auto carried_at = [carried](int i) -> float& { return carried[i - 1]; };
  if (count < 2) return;
  for (int I = 1; I <= count - 1; ++I) {
    for (int J = I + 1; J <= count; ++J) {
      if (key_at(I) > key_at(J)) {
        std::swap(key_at(I), key_at(J));
        std::swap(carried_at(I), carried_at(J));
      } else if (!(key_at(I) <= key_at(J))) {
        report_arithmetic_fault(FAULT_INDEFINITE);
      }
    }
  }
}

// Uniform resampling: every grid abscissa tests every interval J = 1..n-1 in
// ascending order; each interval that holds it writes the ordinate.
inline void resample_uniform(const PointArray& t, const PointArray& x, std::int32_t n, std::int32_t m,
                             PointArray& grid_y, PointArray& grid_s) {
  const float grid_step =
      store_single(divide(static_cast<extended>(t(n)) - t(1), static_cast<extended>(m - 1)));
  grid_y(1) = t(1);
  grid_s(1) = x(1);
  grid_y(m) = t(n);
  grid_s(m) = x(n);
  for (std::int32_t I = 1; I <= m - 2; ++I) {
    float grid_abscissa = store_single(static_cast<extended>(I) * grid_step + t(1));
    if (grid_abscissa > t(n)) grid_abscissa = t(n);
    grid_y(I + 1) = grid_abscissa;
    for (std::int32_t J = 1; J <= n - 1; ++J) {
      if (t(J) <= grid_abscissa && grid_abscissa <= t(J + 1)) {
        if (t(J) == t(J + 1)) {
          grid_s(I + 1) = store_single(0.5L * x(J) + 0.5L * x(J + 1));
        } else {
          const float bracket_slope = store_single((static_cast<extended>(x(J + 1)) - x(J)) /
                                                   (static_cast<extended>(t(J + 1)) - t(J)));
          grid_s(I + 1) = store_single((static_cast<extended>(grid_abscissa) - t(J)) * bracket_slope + x(J));
        }
      }
    }
  }
}

// Smoothing: the statistics as running means in extended precision, every
// value stored on the way, and the passes of three-point means, each pass
// reading a copy of the one before.
struct SmoothingOutcome {
  float series_mean = 0.0f;
  float series_variance = 0.0f;
  float noise_mean = 0.0f;
  float noise_variance = 0.0f;
  std::int32_t smoothing_passes = 0;
  float snr = 0.0f;
};

inline SmoothingOutcome smooth_series(PointArray& grid_s, std::int32_t n) {
  SmoothingOutcome outcome;
  for (std::int32_t I = 1; I <= n; ++I)
    outcome.series_mean = running_mean_step(outcome.series_mean, grid_s(I), I);
  for (std::int32_t I = 1; I <= n; ++I) {
    const float deviation = store_single(static_cast<extended>(grid_s(I)) - outcome.series_mean);
    outcome.series_variance = running_mean_step(outcome.series_variance, square(deviation), I);
  }
  const PointArray unsmoothed_s = grid_s;
  outcome.smoothing_passes = truncate_to_int32(square_root(static_cast<float>(n)));
  for (std::int32_t pass = 1; pass <= outcome.smoothing_passes; ++pass) {
    const PointArray before = grid_s;
    for (std::int32_t I = 2; I <= n - 1; ++I) {
      grid_s(I) = store_single(((static_cast<extended>(before(I - 1)) + before(I)) + before(I + 1)) / 3.0L);
    }
  }
  for (std::int32_t I = 1; I <= n; ++I) {
    const float noise_residual = store_single(static_cast<extended>(unsmoothed_s(I)) - grid_s(I));
    outcome.noise_mean = running_mean_step(outcome.noise_mean, noise_residual, I);
  }
  for (std::int32_t I = 1; I <= n; ++I) {
    const float noise_residual = store_single(static_cast<extended>(unsmoothed_s(I)) - grid_s(I));
    const float deviation = store_single(static_cast<extended>(noise_residual) - outcome.noise_mean);
    outcome.noise_variance = running_mean_step(outcome.noise_variance, square(deviation), I);
  }
  outcome.snr = NOISELESS_SNR;
  if (outcome.noise_variance > MIN_NOISE_VARIANCE) {
    outcome.snr = store_single(divide(static_cast<extended>(outcome.series_variance) - outcome.noise_variance,
                                      outcome.noise_variance));
  }
  return outcome;
}

struct LevelSetExtrema {
  float y1;
  float y2;
};

// The extrema of one level: every interval from the first, at most one
// crossing each (flat at the level, through the level, or the last grid point
// reached from off the level), classified at once into running means; then,
// when the right side has none and the last grid value is the level, the last
// grid point.
inline LevelSetExtrema level_set_extrema(const PointArray& grid_y, const PointArray& grid_s, float level,
                                         float minimum_y, std::int32_t point_count) {
  float y1 = 0.0f;
  float y2 = 0.0f;
  std::int32_t left_count = 0;
  std::int32_t right_count = 0;
  auto classify = [&](float crossing) {
    if (crossing <= minimum_y) y1 = running_mean_step(y1, crossing, ++left_count);
    if (crossing >= minimum_y) y2 = running_mean_step(y2, crossing, ++right_count);
  };
  for (std::int32_t j = 1; j <= point_count - 1; ++j) {
    const float a = grid_s(j);
    const float b = grid_s(j + 1);
    if (a == level && b == level) {
      classify(store_single(0.5L * grid_y(j) + 0.5L * grid_y(j + 1)));
    } else if ((a >= level && level > b) || (a <= level && level < b)) {
      const float f = store_single((static_cast<extended>(level) - a) / (static_cast<extended>(b) - a));
      classify(store_single((1.0L - f) * grid_y(j) + static_cast<extended>(f) * grid_y(j + 1)));
    } else if (j == point_count - 1 && b == level) {
      classify(grid_y(point_count));
    }
  }
  if (right_count == 0 && point_count >= 1 && grid_s(point_count) == level) classify(grid_y(point_count));
  return {y1, y2};
}

// Every interior grid value within both ends is a level, in grid order, and
// each level scans the whole grid.
inline void find_level_sets(const PointArray& grid_y, const PointArray& grid_s, std::int32_t point_count,
                            float minimum_y, PointArray& level_y1, PointArray& level_y2, PointArray& level_s,
                            std::int32_t& level_count) {
  level_count = 0;
  if (point_count < 3) return;
  const float level_bound = grid_s(point_count) <= grid_s(1) ? grid_s(point_count) : grid_s(1);
  for (std::int32_t i = 2; i <= point_count - 1; ++i) {
    if (grid_s(i) <= level_bound) {
      const float level = grid_s(i);
      const LevelSetExtrema extrema =
          reference::level_set_extrema(grid_y, grid_s, level, minimum_y, point_count);
      ++level_count;
      level_y1(level_count) = extrema.y1;
      level_y2(level_count) = extrema.y2;
      level_s(level_count) = level;
    }
  }
}

// Signal restoration: both extrema of every level set at its level, then the
// exchange sort by abscissa.
inline void restore_signal(const PointArray& level_y1, const PointArray& level_y2, const PointArray& level_s,
                           std::int32_t level_count, RestoredArray& restored_y, RestoredArray& restored_s,
                           std::int32_t& restored_count) {
  for (std::int32_t k = 1; k <= level_count; ++k) {
    const std::int32_t j = 2 * k - 1;
    restored_y(j) = level_y1(k);
    restored_s(j) = level_s(k);
    restored_y(j + 1) = level_y2(k);
    restored_s(j + 1) = level_s(k);
  }
  restored_count = 2 * level_count;
  reference::sort_by_time(restored_y.data(), restored_s.data(), restored_count);
}

// Centroid optimisation: the four steps in their own passes, every running
// mean by its extended expression.
struct CentroidOutcome {
  CentroidResults results;
  detail::CentroidMoments moments;
};
inline CentroidOutcome optimise_centroids(const PointArray& level_y1, const PointArray& level_y2,
                                          std::int32_t K, std::int32_t smoothing_passes,
                                          PointArray& gap_deviation, PointArray& y2_deviation) {
  auto y1 = [&level_y1](std::int32_t k) -> extended { return level_y1(k); };
  auto y2 = [&level_y2](std::int32_t k) -> extended { return level_y2(k); };
  float Md = 0.0f, M2 = 0.0f;
  for (std::int32_t k = 1; k <= K; ++k) {
    Md = store_single(Md - ((y2(k) - y1(k)) + Md) / k);
    M2 = store_single(M2 - (M2 - y2(k)) / k);
  }
  float Suv = 0.0f, Suu = 0.0f;
  for (std::int32_t k = 1; k <= K; ++k) {
    gap_deviation(k) = store_single((y1(k) - y2(k)) - Md);
    y2_deviation(k) = store_single(y2(k) - M2);
    Suv = store_single(static_cast<extended>(gap_deviation(k)) * y2_deviation(k) + Suv);
    Suu = store_single(static_cast<extended>(gap_deviation(k)) * gap_deviation(k) + Suu);
  }
  float t_opt = 0.5f;
  if (!(K >= 1 && Suu == 0.0f)) t_opt = store_single(-divide(Suv, Suu));
  const float extremum_opt = store_single(static_cast<extended>(Md) * t_opt + M2);
  const float extremum_sym = store_single(0.5L * Md + M2);
  float Pvv = 0.0f, Puv = 0.0f, Puu = 0.0f;
  for (std::int32_t k = 1; k <= K; ++k) {
    const float rk = static_cast<float>(k);
    const extended v = y2(k) - M2;
    Pvv = store_single(Pvv - (Pvv - v * v) / rk);
    const extended u = (y1(k) - y2(k)) - Md;
    Puv = store_single(Puv - (Puv - v * u) / rk);
    const float u2 = square(store_single(u));
    Puu = store_single(Puu - (static_cast<extended>(Puu) - u2) / rk);
  }
  const float variance_opt =
      store_single(((2.0L * t_opt) * Puv + (static_cast<extended>(t_opt) * t_opt) * Puu) + Pvv);
  const float variance_sym = store_single((0.25L * Puu + Pvv) + Puv);
  float entropy_opt = ENTROPY_DEFAULT;
  if (variance_opt > VARIANCE_FLOOR) entropy_opt = natural_log(variance_opt);
  float entropy_sym = ENTROPY_DEFAULT;
  if (variance_sym > VARIANCE_FLOOR) entropy_sym = natural_log(variance_sym);
  const float w = store_single(3.0L * square_root(static_cast<float>(smoothing_passes)));
  const float d =
      store_single(((static_cast<extended>(t_opt) * t_opt) * 2.0L - 2 * static_cast<extended>(t_opt)) + 1.0L);
  const float r = store_single(1.0L / square_root(d));
  const float q = store_single(static_cast<extended>(w) * r);
  const float error_opt = store_single(static_cast<extended>(centroid_rms(variance_opt)) * q);
  const float error_sym = store_single(static_cast<extended>(centroid_rms(variance_sym)) * q);
  return {{t_opt, extremum_opt, variance_opt, error_opt, extremum_sym, variance_sym, error_sym, entropy_opt,
           entropy_sym, q},
          {Md, M2, Suv, Suu, Pvv, Puv, Puu}};
}

}  // namespace kav::reference
