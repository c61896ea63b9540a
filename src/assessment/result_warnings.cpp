// SPDX-License-Identifier: MIT
// Warnings about a result, and the hint for a failure (kav/assessment.h
// lists them). Each is data beside the result: nothing here changes a
// number of the analysis.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "analysis/analyse_series.h"
#include "assessment/assessment.h"
#include "assessment/difference_noise.h"
#include "common/floating_point_mode.h"
#include "output/failure_message.h"

namespace kav {

namespace assessment {
namespace {

using extended = long double;

constexpr Warning ZERO_ERROR_FLAT{"zero-error",
                                  "|e(To)| is 0 because every x is the same: there is no dip to locate."};
constexpr Warning ZERO_ERROR_TIMES{
    "zero-error", "|e(To)| is 0 because every t is the same: the series has no extent in time."};
constexpr Warning ZERO_ERROR{
    "zero-error", "|e(To)| is 0 because the centroids coincide to float precision: To is not exact."};
constexpr Warning LOW_SNR{"snr-below-1", "The SNR is below 1: the noise is larger than the dip."};
constexpr Warning FEW_LEVEL_SETS{
    "few-level-sets", "Fewer than three level sets: To and |e(To)| rest on too few levels to mean much."};
constexpr Warning TO_AT_END{
    "to-at-end", "To lies within one sampling step of an end: the minimum may lie outside the series."};
constexpr Warning FLANK_CUT{
    "flank-cut", "The window starts or ends inside the dip: To and To(.5) lean towards the side kept."};
constexpr Warning BASELINE_TREND{
    "baseline-trend",
    "The baseline before the dip and after it differ by more than the noise allows: detrend first."};
constexpr Warning MOSTLY_BASELINE{
    "mostly-baseline",
    "The window is mostly flat baseline: trimming to the dip usually makes To more "
    "accurate (not on a flat-bottomed dip)."};
constexpr Warning PEAK{"peak", "The series has a peak, not a dip: negate x to find where it is highest."};

// An empty span gives true: front() is read only inside the predicate, which then never runs.
bool all_equal(std::span<const float> values) {
  return std::all_of(values.begin(), values.end(), [&](float v) { return v == values.front(); });
}

// The variance of x about its mean.
extended variance(std::span<const float> x) {
  extended sum = 0.0L;
  for (const float value : x) sum += value;
  const extended mean = sum / static_cast<extended>(x.size());
  extended squares = 0.0L;
  for (const float value : x) squares += (value - mean) * (value - mean);
  return squares / static_cast<extended>(x.size());
}

// The variance of the mean of `count` consecutive samples of the noise,
// taken as AR(1): s^2 (1 + phi) / ((1 - phi) count), the large-count form,
// at most s^2.
extended mean_variance(const DifferenceNoise& noise, std::size_t count) {
  const extended s2 = static_cast<extended>(noise.sigma) * noise.sigma;
  const extended inflation = (1.0L + noise.phi) / (1.0L - noise.phi);
  return std::min(s2, s2 * inflation / static_cast<extended>(count));
}

// snr-below-1: on the series' variance against the noise of its differences,
// (var(x) - s^2) / s^2 < 1, which a correlated noise does not pass for a
// dip; kav's own SNR where the series is too short for the differences.
bool below_unit_snr(const AnalysisData& analysis, std::span<const float> x, const DifferenceNoise& noise) {
  if (analysis.snr < 1.0f) return true;
  if (!noise.measured || !(analysis.snr < SNR_WARNING_GUARD)) return false;
  const extended s2 = static_cast<extended>(noise.sigma) * noise.sigma;
  return s2 > 0.0L && variance(x) - s2 < s2;
}

// flank-cut: the two ends of the smoothed series (find_dip_window's start
// and end levels) differ by more than FLANK_CUT_SHARE of the depth below the
// higher one, and by more than FLANK_CUT_SIGMAS times the noise of their
// difference.
bool flank_cut(const DipWindow& window, std::size_t n, const DifferenceNoise& noise) {
  if (!noise.measured || n < 3) return false;
  const extended high = std::max(window.start_level, window.end_level);
  const extended apart = high - std::min(window.start_level, window.end_level);
  const extended depth = high - window.bottom;
  const std::size_t end_count = std::max<std::size_t>(3, n / 16);
  return depth > 0.0L && window.upper_share >= FLANK_CUT_BASELINE_SHARE && apart > FLANK_CUT_SHARE * depth &&
         apart * apart > FLANK_CUT_SIGMAS * FLANK_CUT_SIGMAS * 2.0L * mean_variance(noise, end_count);
}

// baseline-trend: the means of x before and after the dip (widened by the
// default margin) differ by more than BASELINE_TREND_SIGMAS times the noise
// of their difference, and by more than BASELINE_TREND_SHARE of the depth.
bool baseline_trend(std::span<const float> t, std::span<const float> x, const DipWindow& window,
                    const DifferenceNoise& noise) {
  if (!noise.measured || !window.found) return false;
  const auto [begin, end] = dip_bounds(window, TRIM_MARGIN_DEFAULT);
  extended before_sum = 0.0L, after_sum = 0.0L;
  std::size_t before = 0, after = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] < begin) {
      before_sum += x[i];
      ++before;
    } else if (t[i] > end) {
      after_sum += x[i];
      ++after;
    }
  }
  if (before < DETREND_SIDE_POINTS || after < DETREND_SIDE_POINTS) return false;
  const extended apart =
      std::fabs(before_sum / static_cast<extended>(before) - after_sum / static_cast<extended>(after));
  const extended depth = static_cast<extended>(window.baseline) - window.bottom;
  return apart > BASELINE_TREND_SHARE * depth &&
         apart * apart > BASELINE_TREND_SIGMAS * BASELINE_TREND_SIGMAS *
                             (mean_variance(noise, before) + mean_variance(noise, after));
}

// mostly-baseline: where trimming helps, which is only where it takes pairs
// away (it keeps at least TRIM_POINTS_MIN) and where the dip stands
// BASELINE_WARNING_SNR times the noise of the differences deep.
bool mostly_baseline(const DipWindow& dip, const DipWindow& trimmed, std::size_t n,
                     const DifferenceNoise& noise) {
  return dip.baseline_share > BASELINE_WARNING_SHARE && trimmed.kept < n && noise.measured &&
         static_cast<extended>(dip.baseline) - dip.bottom >=
             BASELINE_WARNING_SNR * static_cast<extended>(noise.sigma);
}

}  // namespace

Warnings result_warnings(const AnalysisData& analysis) {
  const FloatingPointMode mode;
  const int n = analysis.point_count;
  if (n == 0) throw std::invalid_argument("the analysis is not complete");
  const std::span<const float> t{analysis.series_t.data(), static_cast<std::size_t>(n)};
  const std::span<const float> x{analysis.series_x.data(), static_cast<std::size_t>(n)};
  Warnings warnings;
  const CentroidResults& optimal = analysis.centroids;
  if (optimal.error_opt == 0.0f) {
    warnings.add(all_equal(x) ? ZERO_ERROR_FLAT : all_equal(t) ? ZERO_ERROR_TIMES : ZERO_ERROR);
  }
  std::vector<float> scratch(x.size());
  const DifferenceNoise noise = difference_noise(x, scratch.data());
  if (below_unit_snr(analysis, x, noise)) warnings.add(LOW_SNR);
  if (analysis.level_count < 3) warnings.add(FEW_LEVEL_SETS);
  const extended step = (static_cast<extended>(t.back()) - t.front()) / (n - 1);
  if (optimal.extremum_opt - static_cast<extended>(t.front()) <= step ||
      static_cast<extended>(t.back()) - optimal.extremum_opt <= step) {
    warnings.add(TO_AT_END);
  }
  const DipWindow dip = find_dip_window(t, x, 0.0f);
  if (flank_cut(dip, x.size(), noise)) warnings.add(FLANK_CUT);
  const DipWindow trimmed = find_dip_window(t, x);
  if (baseline_trend(t, x, trimmed, noise)) warnings.add(BASELINE_TREND);
  if (mostly_baseline(dip, trimmed, x.size(), noise)) warnings.add(MOSTLY_BASELINE);
  return warnings;
}

Warning failure_hint(std::span<const float> t, std::span<const float> x, FailureKind kind,
                     std::string_view message, AnalysisScratch& scratch) {
  const FloatingPointMode mode;
  if (kind != RunFailure::Kind::refusal || !message.starts_with("No level set") || t.size() != x.size())
    return {};
  std::vector<float> negated(x.size());
  std::transform(x.begin(), x.end(), negated.begin(), [](float v) { return -v; });
  const auto analysis = std::make_unique_for_overwrite<AnalysisData>();
  try {
    analyse_pairs(t, negated, scratch, *analysis);
  } catch (const RunFailure&) {
    return {};
  }
  return PEAK;
}

Warning failure_hint(std::span<const float> t, std::span<const float> x, const RunFailure& failure,
                     AnalysisScratch& scratch) {
  return failure_hint(t, x, failure.kind(), failure_message(failure).view(), scratch);
}

}  // namespace assessment
}  // namespace kav
