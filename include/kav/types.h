// SPDX-License-Identifier: MIT
// kav/types.h: the plain values that the library's functions take and give,
// and the limits they are bound by. kav/kav.h and kav/assessment.h declare the
// functions; the library's own stages trade in these same types, so a value
// crosses the library's face without being copied into another one. Nothing
// here computes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kav {

// The most pairs a series may have: the capacity of every array of an
// analysis (the restored signal holds twice as many points).
inline constexpr int SERIES_CAPACITY = 512;

// What kind of failure ended an analysis, a read or a write.
enum class FailureKind {
  io,          // a file or console failure: class text, code and status, naming the file
  arithmetic,  // an arithmetic fault: code, no status
  refusal,     // the series is refused: a message only
};

// One solution: the optimal one (weight t(*)) or the symmetric one (t = 0.5).
struct Solution {
  float extremum = 0.0f;  // To, or To(.5): where the signal is lowest (unit of t)
  float error = 0.0f;     // |e(To)|: the error of the extremum (unit of t)
  float variance = 0.0f;  // Var(Cm), or Var{To(.5)}: the centroid variance (unit of t squared)
  float rms = 0.0f;       // s: the r.m.s. of the centroids (unit of t)
  float entropy = 0.0f;   // H(Cm), or H(c): ln(variance), -50 for a variance not above 1.9e-22
};

// A warning about a result: a short code and a sentence for a person. The
// codes and when each is given: kav/assessment.h.
struct Warning {
  std::string_view code;      // "zero-error", "snr-below-1", ...
  std::string_view sentence;  // one sentence for a person
};

inline constexpr int WARNINGS_MAX = 7;

// At most WARNINGS_MAX warnings, in a fixed order; nothing allocated.
class Warnings {
 public:
  std::span<const Warning> items() const { return {items_, static_cast<std::size_t>(count_)}; }
  bool empty() const { return count_ == 0; }
  void add(Warning warning) {
    if (count_ < WARNINGS_MAX) items_[count_++] = warning;
  }

 private:
  Warning items_[WARNINGS_MAX];
  int count_ = 0;
};

// ---------------------------------------------------------------------------
// Trimming to the dip (find_dip_window and trim_to_dip: kav/assessment.h).

// Where the dip is crossed: this fraction of its depth below the baseline.
inline constexpr float TRIM_LEVEL_FRACTION = 0.1f;
// The default widening on each side, in units of the dip's width.
inline constexpr float TRIM_MARGIN_DEFAULT = 0.1f;
// The fewest pairs a trimmed window keeps: in the accuracy study trimming to
// fewer made To worse than the flat baseline it removed (at N = 16 the RMS
// error of To rose), where at N = 32 it mostly helped.
inline constexpr std::size_t TRIM_POINTS_MIN = 32;

// The window that trim_to_dip keeps, and how it was found.
struct DipWindow {
  bool found = false;  // false: no dip (a flat or rising series); the window is the whole series
  float begin = 0.0f;  // kept: the pairs with begin <= t <= end
  float end = 0.0f;
  float dip_begin = 0.0f;       // the last baseline crossing before the minimum (the first time if none)
  float dip_end = 0.0f;         // the first after it (the last time if none)
  float baseline = 0.0f;        // the lower of the two ends of the smoothed copy
  float start_level = 0.0f;     // the first end of the smoothed copy (rule step 1), and
  float end_level = 0.0f;       // the last: baseline is the lower of the two
  float bottom = 0.0f;          // the lowest value of the smoothed copy
  std::size_t kept = 0;         // how many pairs lie in the window
  bool widened = false;         // the dip and its margin held fewer than TRIM_POINTS_MIN pairs: the
                                // window was widened to that many (to the whole of a shorter series)
  float baseline_share = 0.0f;  // the share of the pairs outside the dip whose smoothed value lies
                                // within TRIM_LEVEL_FRACTION of the depth of the baseline
  float upper_share = 0.0f;     // the share of the pairs, on the higher end's side of the bottom,
                                // whose smoothed value lies within TRIM_LEVEL_FRACTION of
                                // (higher end - bottom) of the higher end: its flat baseline
};

// ---------------------------------------------------------------------------
// Removing a baseline trend (detrend: kav/assessment.h).

// The fewest pairs on each side of the dip that a line is fitted to (and
// that the warning baseline-trend compares).
inline constexpr std::size_t DETREND_SIDE_POINTS = 3;

// The line detrend subtracted: line(t) = level + slope * (t - centre).
struct BaselineLine {
  bool fitted = false;     // false: no dip, fewer than DETREND_SIDE_POINTS pairs on a side or
                           // all of them at one time; x was copied unchanged
  float centre = 0.0f;     // the mean time of the pairs fitted, rounded to float
  float level = 0.0f;      // the line's value at centre
  float slope = 0.0f;      // per unit of t
  std::size_t before = 0;  // pairs fitted before the dip
  std::size_t after = 0;   // and after it
};

// ---------------------------------------------------------------------------
// One-sigma errors by a residual moving-block bootstrap (bootstrap:
// kav/assessment.h).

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

// ---------------------------------------------------------------------------
// The thresholds of the warnings (their rules: kav/assessment.h).

inline constexpr float BASELINE_WARNING_SHARE = 0.25f;
inline constexpr float BASELINE_WARNING_SNR = 30.0f;
inline constexpr float SNR_WARNING_GUARD = 8.0f;
inline constexpr float FLANK_CUT_SHARE = 0.3f;
inline constexpr float FLANK_CUT_BASELINE_SHARE = 0.125f;
inline constexpr float FLANK_CUT_SIGMAS = 4.0f;
inline constexpr float BASELINE_TREND_SHARE = 0.02f;
inline constexpr float BASELINE_TREND_SIGMAS = 4.0f;

}  // namespace kav
