// SPDX-License-Identifier: MIT
// kav/assessment.h: what a result of kav is worth, beside the result itself.
//
// Three tools that never change what analyse() computes on a series:
//
//   - trim_to_dip prepares a series: it keeps the samples of the dip and a
//     margin around it, so that fewer levels lie on a flat baseline;
//     detrend removes a straight baseline fitted beside the dip;
//   - bootstrap gives a one-sigma error of To and To(.5) by reanalysing the
//     series with its residuals resampled in blocks;
//   - Analysis::warnings() (kav/kav.h) and failure_hint say, as short codes
//     with a sentence each, when a result (or a failure) means less than it
//     seems to.
//
//   kav::Workspace workspace;
//   const kav::BootstrapResult spread = kav::bootstrap(t, x, {}, workspace);
//   // spread.sigma_opt: one sigma of To, from spread.succeeded replicates
//
// |e(To)| is a bound, not one sigma: the true error was within it in about
// 98 % of the runs of the accuracy study (docs/accuracy.md). For one sigma
// use the bootstrap.
#pragma once

#include <cstddef>
#include <span>

#include "kav/kav.h"
#include "kav/types.h"

namespace kav {

// ---------------------------------------------------------------------------
// Trimming to the dip (the limits and DipWindow: kav/types.h).

// The rule, on a copy of the series ordered by time and smoothed by a running
// median of 2h + 1 samples, h = floor(sqrt(n) / 2) within 1..15 (fewer at
// the ends):
//   1. baseline: the lower of the medians of the first and the last
//      max(3, n / 16) smoothed values; bottom: the lowest smoothed value;
//   2. the level lies TRIM_LEVEL_FRACTION of the depth (baseline - bottom)
//      below the baseline;
//   3. the dip runs from the last sample before the bottom whose smoothed
//      value is at or above the level to the first such sample after it
//      (the first or the last sample where there is none);
//   4. the window is the dip widened by margin times its width on each side;
//   5. a window of fewer than TRIM_POINTS_MIN pairs is widened in time
//      order, a pair at a time alternately before and after it (before
//      first; on one side only once the other end is reached), until it
//      holds TRIM_POINTS_MIN (all of a shorter series); widened says so.
// A series of fewer than 3 pairs, without depth, or whose window in step 4
// would keep fewer than 3 pairs has no dip: found is false and the window is
// the whole series. t and x must have equal length and finite values, margin must be
// finite and not negative (std::invalid_argument otherwise). The series may
// be longer than SERIES_CAPACITY: trimming is how a long one is cut down.
// The cost is linear in the length.
DipWindow find_dip_window(std::span<const float> t, std::span<const float> x,
                          float margin = TRIM_MARGIN_DEFAULT);

// The pairs of the series inside find_dip_window's window, in their order,
// into kept_t and kept_x (each at least as long as t); returns how many.
std::size_t trim_to_dip(std::span<const float> t, std::span<const float> x, std::span<float> kept_t,
                        std::span<float> kept_x, float margin = TRIM_MARGIN_DEFAULT);

// ---------------------------------------------------------------------------
// Removing a baseline trend (DETREND_SIDE_POINTS and BaselineLine:
// kav/types.h).

// A straight line fitted by least squares to the pairs outside the dip
// widened by margin (find_dip_window's rule steps 1 to 4: t < dip_begin -
// margin * width or t > dip_end + margin * width), subtracted from x:
// detrended_x[i] = x[i] - (level + slope * (t[i] - centre)), so that the
// baseline lies about 0 and the dip keeps its depth. The sums are taken
// about centre in long double; centre, level and slope are rounded to float
// and the subtraction uses those floats, each value rounded once. The pairs
// keep their order and t is not changed. detrended_x is at least as long as
// x (it may be x itself); arguments as for find_dip_window
// (std::invalid_argument otherwise). The cost is linear in the length.
BaselineLine detrend(std::span<const float> t, std::span<const float> x, std::span<float> detrended_x,
                     float margin = TRIM_MARGIN_DEFAULT);

// ---------------------------------------------------------------------------
// One-sigma errors by a residual moving-block bootstrap (BootstrapOptions and
// BootstrapResult: kav/types.h).

// The series is analysed; the model is its smoothed signal (grid_s)
// interpolated at each time, the residuals are the values minus the model,
// centred and scaled to the noise's variance (what the smoothing absorbs of
// it restored, or the noise seen on the values' fifth differences where that
// is smaller: what the model misses of the dip inflates the residuals).
// Each replicate is the model plus residuals drawn as blocks of consecutive
// samples (moving blocks, so that correlated noise keeps its correlation),
// the block length chosen from the larger of the residuals' and the
// differences' lag-one correlation; it is analysed like the series. Each
// sigma adds, in quadrature, the part of the series' own (To - To(.5))^2
// beyond four times its variance over the replicates: a bias of the dip's
// shape, which resampling the noise cannot show, moves the two estimators
// apart. Replicate r draws from a random stream of its own, fixed by
// (seed, r). The series' own failures are thrown as by analyse(); a
// replicate that fails is left out. Uses only the given workspace: one per
// thread, any number of threads at once; one that another thread is using
// is refused as analyse() refuses it.
BootstrapResult bootstrap(std::span<const float> t, std::span<const float> x, const BootstrapOptions& options,
                          Workspace& workspace);

// ---------------------------------------------------------------------------
// Warnings: a code and a sentence each, never a changed number.

// The warnings of Analysis::warnings(), at most one of each kind, in this
// order. The noise s (and its lag-one correlation phi) is the one the
// bootstrap measures on the values' fifth differences (18 pairs or more;
// below that flank-cut, baseline-trend and mostly-baseline never fire and
// snr-below-1 is kav's own SNR below 1):
//   zero-error       |e(To)| is 0 (all x equal, all t equal, or centroids that coincide)
//   snr-below-1      kav's SNR is below 1, or it is below SNR_WARNING_GUARD and
//                    the SNR on the differences' noise, (var(x) - s^2) / s^2,
//                    is below 1: a correlated noise wanders as slowly as a dip,
//                    which kav's smoothing takes for signal
//   few-level-sets   fewer than three level sets
//   to-at-end        To within one sampling step of the first or the last time
//   flank-cut        the window starts or ends inside the dip: the two ends of
//                    find_dip_window's smoothed copy (start_level, end_level)
//                    differ by more than FLANK_CUT_SHARE of the depth below the
//                    higher one and by more than FLANK_CUT_SIGMAS sigma of the
//                    noise of that difference, and the higher end lies on a
//                    flat baseline (upper_share >= FLANK_CUT_BASELINE_SHARE); a
//                    window that is all dip has no baseline to judge a cut by
//   baseline-trend   the means of x before and after the dip (widened by
//                    TRIM_MARGIN_DEFAULT, DETREND_SIDE_POINTS pairs or more on
//                    each side) differ by more than BASELINE_TREND_SIGMAS sigma
//                    of the noise of their difference and by more than
//                    BASELINE_TREND_SHARE of the depth; detrend removes it
//   mostly-baseline  more than BASELINE_WARNING_SHARE of the pairs lie on a
//                    flat baseline beside the dip (find_dip_window's
//                    baseline_share), trim_to_dip would keep fewer pairs than
//                    the series has (never at TRIM_POINTS_MIN or fewer) and the
//                    dip is BASELINE_WARNING_SNR times s deep
// The noise of a mean of m consecutive samples is taken as
// s^2 min(1, (1 + phi) / ((1 - phi) m)). tools/warnings/measure_warnings.py
// measures each rule on synthetic dips (README: "What the warnings catch").
// The thresholds named here are constants of kav/types.h.

// For a failure "No level set" of the series (t, x): the warning "peak" when
// the series analysed with x negated has a level set (it has a peak, not a
// dip); an empty code otherwise. The workspace is refused, as by analyse(),
// while another thread uses it.
Warning failure_hint(std::span<const float> t, std::span<const float> x, const Error& failure,
                     Workspace& workspace);

}  // namespace kav
