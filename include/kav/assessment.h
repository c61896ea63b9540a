// kav/assessment.h: what a result of kav is worth, beside the result itself.
//
// Three tools that never change what analyse() computes on a series:
//
//   - trim_to_dip prepares a series: it keeps the samples of the dip and a
//     margin around it, so that fewer levels lie on a flat baseline;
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
#include <cstdint>
#include <span>
#include <string_view>

#include "kav/kav.h"

namespace kav {

// ---------------------------------------------------------------------------
// Trimming to the dip.

// Where the dip is crossed: this fraction of its depth below the baseline.
inline constexpr float TRIM_LEVEL_FRACTION = 0.1f;
// The default widening on each side, in units of the dip's width.
inline constexpr float TRIM_MARGIN_DEFAULT = 0.1f;

// The window that trim_to_dip keeps, and how it was found.
struct DipWindow {
  bool found = false;  // false: no dip (a flat or rising series); the window is the whole series
  float begin = 0.0f;  // kept: the pairs with begin <= t <= end
  float end = 0.0f;
  float dip_begin = 0.0f;       // the last baseline crossing before the minimum (the first time if none)
  float dip_end = 0.0f;         // the first after it (the last time if none)
  float baseline = 0.0f;        // the lower of the two ends of the smoothed copy
  float bottom = 0.0f;          // the lowest value of the smoothed copy
  std::size_t kept = 0;         // how many pairs lie in the window
  float baseline_share = 0.0f;  // the share of the pairs outside the dip whose smoothed value lies
                                // within TRIM_LEVEL_FRACTION of the depth of the baseline
};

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
//   4. the window is the dip widened by margin times its width on each side.
// A series of fewer than 3 pairs, without depth, or whose window would keep
// fewer than 3 pairs has no dip: found is false and the window is the whole
// series. t and x must have equal length and finite values, margin must be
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
// One-sigma errors by a residual moving-block bootstrap.

struct BootstrapOptions {
  int replicates = 200;    // 1..BOOTSTRAP_REPLICATES_MAX
  std::uint64_t seed = 0;  // the same seed gives the same result, bit for bit
};
inline constexpr int BOOTSTRAP_REPLICATES_MAX = 100000;

struct BootstrapResult {
  float sigma_opt = 0.0f;  // standard deviation of To over the replicates that succeeded
  float sigma_sym = 0.0f;  // of To(.5)
  int succeeded = 0;       // replicates analysed without failure (the sigmas need 2; else they are 0)
  int replicates = 0;      // replicates tried
  int block_length = 0;    // samples per resampled block
};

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
// order:
//   zero-error       |e(To)| is 0 (all x equal, all t equal, or centroids that coincide)
//   snr-below-1      the SNR is below 1
//   few-level-sets   fewer than three level sets
//   to-at-end        To within one sampling step of the first or the last time
//   mostly-baseline  more than BASELINE_WARNING_SHARE of the pairs lie on a
//                    flat baseline beside the dip (find_dip_window's
//                    baseline_share), in a series of 16 pairs or more
// Trimming to the dip made To more accurate in the study (docs/accuracy.md)
// where 36 % of the samples or more lay on the baseline (a window of 1.5 dip
// durations), and not where 12 % did (a window of one duration).
inline constexpr float BASELINE_WARNING_SHARE = 0.25f;
// A shorter series has no baseline to speak of: its two ends are most of it.
inline constexpr int BASELINE_WARNING_POINTS = 16;

// For a failure "No level set" of the series (t, x): the warning "peak" when
// the series analysed with x negated has a level set (it has a peak, not a
// dip); an empty code otherwise. The workspace is refused, as by analyse(),
// while another thread uses it.
Warning failure_hint(std::span<const float> t, std::span<const float> x, const Error& failure,
                     Workspace& workspace);

}  // namespace kav
