// SPDX-License-Identifier: MIT
// The analysis's stages in plain double precision, for measuring what they
// cost without the arithmetic model: no single-precision storing, no faults,
// no running means (sums divided by counts), the standard library's sorts.
// The same work as the library call, stage by stage: ordering by time,
// resampling onto the grid, smoothing with its statistics, the minimum, the
// crossings of every level found interval by interval, the centroid moments
// and the restored signal ordered by abscissa. Its figures agree with the
// library's to a few digits, not to the last bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace plain {

struct Result {
  double extremum_opt = 0.0;
  double extremum_sym = 0.0;
  double error_opt = 0.0;
  int level_count = 0;
};

// The buffers, of fixed size, so that the timed call allocates nothing.
constexpr int CAPACITY = 512;

struct Pipeline {
  int order[CAPACITY];
  double t[CAPACITY], x[CAPACITY], grid_y[CAPACITY], grid_s[CAPACITY], work[CAPACITY], unsmoothed[CAPACITY];
  double levels[CAPACITY], y1_sum[CAPACITY], y2_sum[CAPACITY], y1[CAPACITY], y2[CAPACITY];
  int by_value[CAPACITY], left[CAPACITY], right[CAPACITY];
  std::pair<double, double> restored[2 * CAPACITY];

  Result run(const float* series_t, const float* series_x, int n) {
    // Ordering by time, equal times in the order read.
    std::iota(order, order + n, 0);
    std::stable_sort(order, order + n, [&](int a, int b) { return series_t[a] < series_t[b]; });
    for (int i = 0; i < n; ++i) {
      t[i] = series_t[order[i]];
      x[i] = series_x[order[i]];
    }

    // Resampling: linear interpolation onto n evenly spaced abscissae.
    const double step = (t[n - 1] - t[0]) / (n - 1);
    int j = 0;
    for (int i = 0; i < n; ++i) {
      const double y = i == n - 1 ? t[n - 1] : t[0] + i * step;
      while (j < n - 2 && t[j + 1] < y) ++j;
      grid_y[i] = y;
      const double span = t[j + 1] - t[j];
      grid_s[i] = span > 0.0 ? x[j] + (y - t[j]) * (x[j + 1] - x[j]) / span : 0.5 * (x[j] + x[j + 1]);
    }

    // Smoothing: floor(sqrt(n)) passes of three-point means, then the
    // variances of the signal and of what the smoothing removed.
    auto variance = [n](const double* v) {
      const double mean = std::accumulate(v, v + n, 0.0) / n;
      double sum = 0.0;
      for (int i = 0; i < n; ++i) sum += (v[i] - mean) * (v[i] - mean);
      return sum / n;
    };
    const double series_variance = variance(grid_s);
    std::copy(grid_s, grid_s + n, unsmoothed);
    const int passes = static_cast<int>(std::sqrt(static_cast<double>(n)));
    for (int pass = 0; pass < passes; ++pass) {
      work[0] = grid_s[0];
      work[n - 1] = grid_s[n - 1];
      for (int i = 1; i < n - 1; ++i) work[i] = (grid_s[i - 1] + grid_s[i] + grid_s[i + 1]) / 3.0;
      std::copy(work, work + n, grid_s);
    }
    for (int i = 0; i < n; ++i) unsmoothed[i] -= grid_s[i];
    const double noise_variance = variance(unsmoothed);
    const double snr = noise_variance > 1e-7 ? (series_variance - noise_variance) / noise_variance : 1e7;
    (void)snr;

    // The minimum: the last lowest grid point.
    int lowest = 0;
    for (int i = 1; i < n; ++i)
      if (grid_s[i] <= grid_s[lowest]) lowest = i;
    const double minimum_y = grid_y[lowest];

    // The levels: interior values at or below both ends.
    const double bound = std::min(grid_s[0], grid_s[n - 1]);
    int level_count = 0;
    for (int i = 1; i < n - 1; ++i)
      if (grid_s[i] <= bound) levels[level_count++] = grid_s[i];
    Result result;
    result.level_count = level_count;
    if (level_count == 0) return result;

    // Their crossings, interval by interval: an interval crosses the levels
    // between its ends, a contiguous range of the levels ordered by value.
    std::iota(by_value, by_value + level_count, 0);
    std::sort(by_value, by_value + level_count, [&](int a, int b) { return levels[a] < levels[b]; });
    for (int k = 0; k < level_count; ++k) {
      work[k] = levels[by_value[k]];
      y1_sum[k] = y2_sum[k] = 0.0;
      left[k] = right[k] = 0;
    }
    const double* sorted = work;
    for (int i = 0; i + 1 < n; ++i) {
      const double a = grid_s[i], b = grid_s[i + 1];
      if (a == b) continue;
      const double low = std::min(a, b), high = std::max(a, b);
      const int from = static_cast<int>(std::lower_bound(sorted, sorted + level_count, low) - sorted);
      const int to = static_cast<int>(std::upper_bound(sorted, sorted + level_count, high) - sorted);
      for (int r = from; r < to; ++r) {
        const double f = (sorted[r] - a) / (b - a);
        const double crossing = grid_y[i] + f * (grid_y[i + 1] - grid_y[i]);
        if (crossing <= minimum_y) y1_sum[r] += crossing, ++left[r];
        if (crossing >= minimum_y) y2_sum[r] += crossing, ++right[r];
      }
    }
    for (int r = 0; r < level_count; ++r) {
      y1[by_value[r]] = left[r] ? y1_sum[r] / left[r] : 0.0;
      y2[by_value[r]] = right[r] ? y2_sum[r] / right[r] : 0.0;
    }

    // Centroid optimisation: the weight of least scatter of the centroids
    // y2 + t (y1 - y2), and the variances at it and at one half.
    const int K = level_count;
    double gap_mean = 0.0, y2_mean = 0.0;
    for (int k = 0; k < K; ++k) gap_mean += y1[k] - y2[k], y2_mean += y2[k];
    gap_mean /= K;
    y2_mean /= K;
    double suv = 0.0, suu = 0.0, pvv = 0.0;
    for (int k = 0; k < K; ++k) {
      const double u = (y1[k] - y2[k]) - gap_mean, v = y2[k] - y2_mean;
      suv += u * v;
      suu += u * u;
      pvv += v * v;
    }
    const double t_opt = suu == 0.0 ? 0.5 : -suv / suu;
    const double variance_opt = (2.0 * t_opt * suv + t_opt * t_opt * suu + pvv) / K;
    const double noise_factor =
        3.0 * std::sqrt(static_cast<double>(passes)) / std::sqrt(t_opt * t_opt * 2.0 - 2.0 * t_opt + 1.0);
    result.extremum_opt = gap_mean * t_opt + y2_mean;
    result.extremum_sym = 0.5 * gap_mean + y2_mean;
    result.error_opt = (variance_opt > 0.0 ? std::sqrt(variance_opt) : 0.0) * noise_factor;

    // The restored signal: both ends of every level set, by abscissa.
    for (int k = 0; k < K; ++k) {
      restored[2 * k] = {y1[k], levels[k]};
      restored[2 * k + 1] = {y2[k], levels[k]};
    }
    std::stable_sort(restored, restored + 2 * K,
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return result;
  }
};

}  // namespace plain
