// SPDX-License-Identifier: MIT
// One-sigma errors of To and To(.5) by a residual moving-block bootstrap
// (kav/assessment.h states the contract).
//
// 1. The model is the analysis' own smoothed signal, interpolated linearly
//    on the uniform grid at each time of the ordered series; the residuals
//    are the values minus the model. Residuals beyond three robust standard
//    deviations are clipped to that bound, and the rest centred.
// 2. The noise's variance: the residuals' own, with what the smoothing (Nr
//    passes of the three-point average) absorbs of an AR(1) noise restored
//    (its lag-one correlation phi the one that gives the residuals' own), or
//    the noise measured on the values' high-order differences
//    (difference_noise.h) where that is smaller: where the model misses part
//    of a sharp dip, the miss passes for noise in the residuals but hardly
//    enters the differences. What the miss does to To (a one-sided gap, a
//    flat bottom) is left to step 6. The residuals are scaled to that
//    variance.
// 3. Blocks: for an AR(1) noise with phi > 0 the moving-block bootstrap is
//    best with about (sqrt(6) phi / (1 - phi^2))^(2/3) n^(1/3) samples a block
//    (Carlstein 1986; Politis and White 2004), phi the larger of the
//    residuals' and the differences' (the residuals' is lowered by what the
//    model follows of slow noise); phi <= 0 gives blocks of one sample, and a
//    block is at most n / 4 long.
// 4. Replicate k: the model plus n residuals made of blocks that start at
//    uniform random places, cut at n, drawn from RandomStream(seed, k).
// 5. To, To(.5) and their difference of every replicate that analyses
//    without failure enter a running mean and sum of squares (Welford), in
//    replicate order.
// 6. The systematic term: resampling the noise cannot see a bias that the
//    dip's shape gives the estimators (a skewed dip, a spot near the bottom),
//    but the two estimators are biased differently, so the series' own
//    To - To(.5) shows it. The part of its square beyond
//    SYSTEMATIC_SIGNIFICANCE times the replicates' variance of it (what noise
//    alone would give) is added to both variances.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "analysis/analyse_series.h"
#include "assessment/assessment.h"
#include "assessment/bootstrap_parts.h"
#include "assessment/difference_noise.h"
#include "assessment/random_stream.h"
#include "assessment/saturated_float.h"
#include "common/floating_point_mode.h"

namespace kav::assessment {
namespace {

using extended = long double;
// The range searched for the noise's lag-one correlation.
constexpr double PHI_LOWEST = -0.9;
constexpr long double CLIP_WIDTH = 3.0L;
constexpr double PHI_HIGHEST = 0.98;

// The weights g = 1 - h of the residual operator in the interior, h the
// weights of `passes` three-point averages.
std::vector<double> residual_operator(int passes) {
  std::vector<double> h{1.0};
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<double> next(h.size() + 2, 0.0);
    for (std::size_t i = 0; i < h.size(); ++i) {
      for (std::size_t j = 0; j < 3; ++j) next[i + j] += h[i] / 3.0;
    }
    h.swap(next);
  }
  for (double& weight : h) weight = -weight;
  h[h.size() / 2] += 1.0;
  return h;
}

// The autocorrelation of the weights, c_d = sum over j of g_j g_(j+d), for
// d = 0, 1, ...: what the residual operator does to a noise's covariance.
std::vector<double> weight_autocorrelation(const std::vector<double>& g) {
  std::vector<double> c(g.size(), 0.0);
  for (std::size_t d = 0; d < g.size(); ++d) {
    for (std::size_t j = 0; j + d < g.size(); ++j) c[d] += g[j] * g[j + d];
  }
  return c;
}

// The autocovariance at lag 0 or 1 of the residual operator applied to an
// AR(1) noise of unit variance and lag-one correlation phi:
// sum over d of c_|d| phi^|d + lag|.
double filtered_covariance(const std::vector<double>& c, double phi, int lag) {
  double sum = 0.0;
  const auto size = static_cast<int>(c.size());
  for (int d = -(size - 1); d < size; ++d) {
    sum += c[static_cast<std::size_t>(std::abs(d))] * std::pow(phi, std::abs(d + lag));
  }
  return sum;
}

// The noise behind the residuals, taken as AR(1): its lag-one correlation
// phi is the one whose filtered residuals have the lag-one correlation seen
// (found by bisection: that correlation grows with phi), and the residuals'
// variance is that of the noise times filtered_covariance(g, phi, 0).
struct NoiseModel {
  double phi = 0.0;
  double variance_ratio = 1.0;  // residual variance / noise variance
};

NoiseModel noise_model(std::span<const float> residuals, const std::vector<double>& g) {
  const std::vector<double> c = weight_autocorrelation(g);
  const std::size_t n = residuals.size();
  extended lagged = 0.0L;
  extended squares = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    squares += static_cast<extended>(residuals[i]) * residuals[i];
    if (i + 1 < n) lagged += static_cast<extended>(residuals[i]) * residuals[i + 1];
  }
  const double seen = squares > 0.0L ? static_cast<double>(lagged / squares) : 0.0;
  const auto correlation = [&](double phi) {
    return filtered_covariance(c, phi, 1) / filtered_covariance(c, phi, 0);
  };
  double low = PHI_LOWEST;
  double high = PHI_HIGHEST;
  if (seen <= correlation(low)) {
    high = low;
  } else if (seen >= correlation(high)) {
    low = high;
  }
  for (int step = 0; step < 40 && high - low > 1e-6; ++step) {
    const double middle = 0.5 * (low + high);
    (correlation(middle) < seen ? low : high) = middle;
  }
  NoiseModel model;
  model.phi = 0.5 * (low + high);
  model.variance_ratio = filtered_covariance(c, model.phi, 0);
  return model;
}

// Residuals beyond CLIP_WIDTH robust standard deviations (1.4826 times the
// median absolute deviation) are set to that bound: where the model misses
// part of the dip (a sharp ingress, a flat bottom) its residuals are few and
// large, and drawn into every block they would pass for noise.
void clip_outliers(std::span<float> residuals, float* scratch) {
  const std::size_t n = residuals.size();
  std::copy(residuals.begin(), residuals.end(), scratch);
  std::nth_element(scratch, scratch + n / 2, scratch + n);
  const float median = scratch[n / 2];
  for (std::size_t i = 0; i < n; ++i)
    scratch[i] = saturated_float(std::fabs(static_cast<long double>(residuals[i]) - median));
  std::nth_element(scratch, scratch + n / 2, scratch + n);
  const float bound = saturated_float(CLIP_WIDTH * 1.4826L * scratch[n / 2]);
  for (float& residual : residuals) residual = std::clamp(residual, median - bound, median + bound);
}

// The smoothed grid (gy, gs) at time `at`, linearly between grid points; the
// grid is uniform and ordered, and `at` lies within it. `cell` carries the
// grid interval from one call to the next, as the times come in order.
float model_at(std::span<const float> gy, std::span<const float> gs, float at, std::size_t& cell) {
  const std::size_t n = gy.size();
  while (cell + 2 < n && gy[cell + 1] <= at) ++cell;
  if (!(gy[cell + 1] > gy[cell])) return gs[cell];
  const extended f =
      (static_cast<extended>(at) - gy[cell]) / (static_cast<extended>(gy[cell + 1]) - gy[cell]);
  return static_cast<float>(gs[cell] + f * (static_cast<extended>(gs[cell + 1]) - gs[cell]));
}

}  // namespace

double residual_variance_ratio(int passes, double phi) {
  return filtered_covariance(weight_autocorrelation(residual_operator(passes)), phi, 0);
}

int block_length(double phi, std::size_t n) {
  if (!(phi > 0.0)) return 1;
  const double length =
      std::pow(std::sqrt(6.0) * phi / (1.0 - phi * phi), 2.0 / 3.0) * std::cbrt(static_cast<double>(n));
  const auto longest = std::max<long>(1, static_cast<long>(n / 4));
  return static_cast<int>(std::clamp<long>(std::lround(length), 1, longest));
}

bool draw_blocks(std::span<const float> model, std::span<const float> residuals, std::size_t block,
                 RandomStream& random, std::span<float> out) {
  const std::size_t n = model.size();
  const auto starts = static_cast<std::uint32_t>(n - block + 1);
  bool finite = true;
  for (std::size_t i = 0; i < n; i += block) {
    const std::size_t start = random.below(starts);
    for (std::size_t j = 0; j < block && i + j < n; ++j) {
      const extended value = static_cast<extended>(model[i + j]) + residuals[start + j];
      finite = finite && fits_float(value);
      out[i + j] = saturated_float(value);
    }
  }
  return finite;
}

long double systematic_variance(long double seen_gap, long double gap_variance) {
  return std::max(0.0L, seen_gap * seen_gap - SYSTEMATIC_SIGNIFICANCE * gap_variance);
}

BootstrapResult bootstrap(std::span<const float> t, std::span<const float> x, const BootstrapOptions& options,
                          AnalysisScratch& scratch, StopRequest* stop) {
  const FloatingPointMode mode;
  if (options.replicates < 1 || options.replicates > BOOTSTRAP_REPLICATES_MAX) {
    throw std::invalid_argument("replicates must lie in 1..100000");
  }
  const auto data = std::make_unique_for_overwrite<AnalysisData>();
  const AnalysisData& analysis = *data;
  analyse_pairs(t, x, scratch, *data);
  const float first_opt = analysis.centroids.extremum_opt;
  const float first_sym = analysis.centroids.extremum_sym;
  const auto n = static_cast<std::size_t>(analysis.point_count);
  const std::span<const float> grid_y{analysis.grid_y.data(), n};
  const std::span<const float> grid_s{analysis.grid_s.data(), n};
  float times[SERIES_CAPACITY];
  float model[SERIES_CAPACITY];
  float residuals[SERIES_CAPACITY];
  float replicate[SERIES_CAPACITY];

  // 1. Model and centred residuals.
  std::size_t cell = 0;
  for (std::size_t i = 0; i < n; ++i) {
    times[i] = analysis.series_t.data()[i];
    model[i] = model_at(grid_y, grid_s, times[i], cell);
    residuals[i] = saturated_float(static_cast<extended>(analysis.series_x.data()[i]) - model[i]);
  }
  clip_outliers({residuals, n}, replicate);
  extended mean = 0.0L;
  for (std::size_t i = 0; i < n; ++i) mean += residuals[i];
  mean /= static_cast<extended>(n);
  for (std::size_t i = 0; i < n; ++i) residuals[i] = saturated_float(residuals[i] - mean);

  // 2. and 3. The noise behind them: scale and block length.
  const NoiseModel noise = noise_model({residuals, n}, residual_operator(analysis.smoothing_passes));
  extended residual_variance = 0.0L;
  for (std::size_t i = 0; i < n; ++i) residual_variance += static_cast<extended>(residuals[i]) * residuals[i];
  residual_variance /= static_cast<extended>(n);
  extended variance = residual_variance / noise.variance_ratio;
  const DifferenceNoise differences = difference_noise({analysis.series_x.data(), n}, replicate);
  if (differences.measured) {
    const extended measured = static_cast<extended>(differences.sigma) * differences.sigma;
    if (measured < variance) variance = measured;
  }
  const extended scale = residual_variance > 0.0L ? std::sqrt(variance / residual_variance) : 1.0L;
  for (std::size_t i = 0; i < n; ++i) residuals[i] = saturated_float(residuals[i] * scale);
  BootstrapResult result;
  result.replicates = options.replicates;
  result.block_length =
      block_length(differences.measured ? std::max(noise.phi, differences.phi) : noise.phi, n);
  const auto block = static_cast<std::size_t>(result.block_length);

  // 4. and 5.
  extended mean_opt = 0.0L, squares_opt = 0.0L, mean_sym = 0.0L, squares_sym = 0.0L;
  extended mean_gap = 0.0L, squares_gap = 0.0L;
  for (int k = 0; k < options.replicates; ++k) {
    if (stop != nullptr && k % STOP_CHECK_REPLICATES == 0 && stop->requested()) {
      result.replicates = k;
      break;
    }
    RandomStream random(options.seed, static_cast<std::uint64_t>(k));
    if (!draw_blocks({model, n}, {residuals, n}, block, random, {replicate, n})) continue;
    try {
      analyse_pairs({times, n}, {replicate, n}, scratch, *data);
    } catch (const RunFailure&) {
      continue;
    }
    ++result.succeeded;
    const extended count = result.succeeded;
    const extended to_opt = analysis.centroids.extremum_opt;
    const extended to_sym = analysis.centroids.extremum_sym;
    const extended step_opt = to_opt - mean_opt;
    mean_opt += step_opt / count;
    squares_opt += step_opt * (to_opt - mean_opt);
    const extended step_sym = to_sym - mean_sym;
    mean_sym += step_sym / count;
    squares_sym += step_sym * (to_sym - mean_sym);
    const extended gap = to_opt - to_sym;
    const extended step_gap = gap - mean_gap;
    mean_gap += step_gap / count;
    squares_gap += step_gap * (gap - mean_gap);
  }
  if (result.succeeded >= 2) {
    const extended degrees = result.succeeded - 1;
    const extended seen_gap = static_cast<extended>(first_opt) - first_sym;
    const extended systematic = systematic_variance(seen_gap, squares_gap / degrees);
    result.sigma_opt = static_cast<float>(std::sqrt(squares_opt / degrees + systematic));
    result.sigma_sym = static_cast<float>(std::sqrt(squares_sym / degrees + systematic));
  }
  return result;
}

}  // namespace kav::assessment
