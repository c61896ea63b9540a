// SPDX-License-Identifier: MIT
// The analysis of a series: the stages in their fixed order, from the
// ordering of the pairs to the restored signal, and every value derived from
// their results. The report, the console summary and the picture only read
// what it leaves in AnalysisData.
//
//   1. the pairs are copied and ordered by time (sort_by_time);
//   2. resampled on a uniform grid of as many points (resample_uniform);
//   3. smoothed, with the signal-to-noise ratio (smooth_series);
//   4. the minimum of the smoothed signal (find_minimum);
//   5. the level sets (find_level_sets), refused when there is none;
//   6. the centroid optimisation (optimise_centroids);
//   7. the restored signal (restore_signal);
//   8. the symmetric centroid of every level set and the r.m.s. of both
//      solutions' centroids.
//
// A series of fewer than 3 or more than MAX_POINTS pairs is refused before
// anything is computed. Every failure leaves as a RunFailure; data then holds
// no complete analysis.
#pragma once

#include <cstdint>
#include <span>

#include "analysis/analysis_data.h"

namespace kav {

// Refuses a count of pairs that cannot be analysed: fewer than 3, or more
// than MAX_POINTS.
void refuse_point_count(std::int32_t point_count);

// Leaves no results in data: every count and scalar 0. The arrays keep
// what they hold, beyond the counts.
void clear_analysis(AnalysisData& data);

// Analyses the count pairs (t[0], x[0]), (t[1], x[1]), ... Nothing of an
// earlier analysis into data stays: a failure leaves no results.
void analyse_series(const float* t, const float* x, std::int32_t count, AnalysisScratch& scratch,
                    AnalysisData& data);

// Analyses the pairs (t[i], x[i]) as given by a caller: t and x must have the
// same length and hold finite values (std::invalid_argument otherwise, which
// no reader's series meets, with data holding no results); then as
// analyse_series.
void analyse_pairs(std::span<const float> t, std::span<const float> x, AnalysisScratch& scratch,
                   AnalysisData& data);

}  // namespace kav
