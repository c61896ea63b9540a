// SPDX-License-Identifier: MIT
// What a result is worth, beside the analysis: the dip window and the trend
// of a series, the warnings of an analysis, the hint for a failure and the
// bootstrap. They work on the analysis data and scratch of the stages
// (analysis/analysis_data.h); the engine offers them to the programs and the
// library's public face (kav/assessment.h states what each one gives).
// Nothing here changes a number of an analysis.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "analysis/analysis_data.h"
#include "common/run_failure.h"
#include "common/stop_request.h"
#include "kav/types.h"

namespace kav::assessment {

// The dip of a series and the pairs kept around it (kav/assessment.h states
// the rule); std::invalid_argument for pairs that are not finite or a margin
// that is not finite and >= 0.
DipWindow find_dip_window(std::span<const float> t, std::span<const float> x,
                          float margin = TRIM_MARGIN_DEFAULT);
std::size_t trim_to_dip(std::span<const float> t, std::span<const float> x, std::span<float> kept_t,
                        std::span<float> kept_x, float margin = TRIM_MARGIN_DEFAULT);

// The straight baseline beside the dip, fitted and subtracted.
BaselineLine detrend(std::span<const float> t, std::span<const float> x, std::span<float> detrended_x,
                     float margin = TRIM_MARGIN_DEFAULT);

// The dip of a found window widened by margin (find_dip_window's step 4,
// before the floor of TRIM_POINTS_MIN): the pairs with t < begin lie on the
// baseline before the dip, those with t > end after it.
struct DipBounds {
  float begin = 0.0f;
  float end = 0.0f;
};
DipBounds dip_bounds(const DipWindow& window, float margin);

// The warnings of a complete analysis (std::invalid_argument otherwise).
Warnings result_warnings(const AnalysisData& analysis);

// The hint for a failure of the series (t, x) of this kind and message:
// "peak" for a refusal "No level set..." when x negated has a level set; an
// empty code otherwise.
Warning failure_hint(std::span<const float> t, std::span<const float> x, FailureKind kind,
                     std::string_view message, AnalysisScratch& scratch);
Warning failure_hint(std::span<const float> t, std::span<const float> x, const RunFailure& failure,
                     AnalysisScratch& scratch);

// Asked before every STOP_CHECK_REPLICATES-th replicate whether to stop.
inline constexpr int STOP_CHECK_REPLICATES = 64;

// The bootstrap; the series' own failure is thrown as the analysis throws
// it. Stopped early, it gives what the replicates tried give, and
// `replicates` says how many were tried.
BootstrapResult bootstrap(std::span<const float> t, std::span<const float> x, const BootstrapOptions& options,
                          AnalysisScratch& scratch, StopRequest* stop = nullptr);

}  // namespace kav::assessment
