// Warnings about a result, and the hint for a failure (kav/assessment.h
// lists them). Each is data beside the result: nothing here changes a
// number of the analysis.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "assessment/assessment.h"
#include "common/floating_point_mode.h"

namespace kav {

void Warnings::add(Warning warning) {
  if (count_ < WARNINGS_MAX) items_[count_++] = warning;
}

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
constexpr Warning MOSTLY_BASELINE{
    "mostly-baseline", "The window is mostly flat baseline: trimming to the dip makes To more accurate."};
constexpr Warning PEAK{"peak", "The series has a peak, not a dip: negate x to find where it is highest."};

bool all_equal(std::span<const float> values) {
  return std::all_of(values.begin(), values.end(), [&](float v) { return v == values.front(); });
}

}  // namespace

Warnings result_warnings(const engine::Analysis& analysis) {
  const FloatingPointMode mode;
  const int n = analysis.point_count();
  if (n == 0) throw std::invalid_argument("the analysis is not complete");
  const std::span<const float> t = analysis.series_t();
  const std::span<const float> x = analysis.series_x();
  Warnings warnings;
  const Solution optimal = analysis.optimal();
  if (optimal.error == 0.0f) {
    warnings.add(all_equal(x) ? ZERO_ERROR_FLAT : all_equal(t) ? ZERO_ERROR_TIMES : ZERO_ERROR);
  }
  if (analysis.snr() < 1.0f) warnings.add(LOW_SNR);
  if (analysis.level_count() < 3) warnings.add(FEW_LEVEL_SETS);
  const extended step = (static_cast<extended>(t.back()) - t.front()) / (n - 1);
  if (optimal.extremum - static_cast<extended>(t.front()) <= step ||
      static_cast<extended>(t.back()) - optimal.extremum <= step) {
    warnings.add(TO_AT_END);
  }
  if (n >= BASELINE_WARNING_POINTS && find_dip_window(t, x, 0.0f).baseline_share > BASELINE_WARNING_SHARE) {
    warnings.add(MOSTLY_BASELINE);
  }
  return warnings;
}

Warning failure_hint(std::span<const float> t, std::span<const float> x, RunFailure::Kind kind,
                     std::string_view message, engine::Workspace& workspace) {
  const FloatingPointMode mode;
  if (kind != RunFailure::Kind::refusal || !message.starts_with("No level set") || t.size() != x.size())
    return {};
  std::vector<float> negated(x.size());
  std::transform(x.begin(), x.end(), negated.begin(), [](float v) { return -v; });
  engine::Analysis analysis;
  try {
    engine::analyse(t, negated, workspace, analysis);
  } catch (const RunFailure&) {
    return {};
  }
  return PEAK;
}

Warning failure_hint(std::span<const float> t, std::span<const float> x, const RunFailure& failure,
                     engine::Workspace& workspace) {
  const engine::FailureParts parts = engine::failure_parts(failure);
  return failure_hint(t, x, parts.kind, parts.message.view(), workspace);
}

}  // namespace assessment
}  // namespace kav
