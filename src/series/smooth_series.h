// SPDX-License-Identifier: MIT
// Series smoothing and statistics.
//
// smooth_series measures the spread of the resampled signal, smooths grid_s
// in place by smoothing_passes = floor(sqrt(n)) passes of a three-point moving
// average (the end points stay), takes what the smoothing removed as the
// noise, and forms the signal-to-noise ratio
//
//   snr = (series_variance - noise_variance) / noise_variance
//
// from the two population variances, or NOISELESS_SNR when noise_variance is
// not above MIN_NOISE_VARIANCE. Every mean is a running mean, rounded to
// single precision at every step, so it differs in its last bits from a sum
// divided by n.
//
// Example: grid_s = (0, 3, 0, 3) takes two passes and becomes (0, 1, 2, 3);
// series_variance 2.25, residuals (0, 2, -2, 0), noise_variance 2, snr 0.125.
//
// A deviation of 2^64 or more in magnitude has a square beyond the float range:
// the overflow fault ends the run. Only the ordinates take part: the grid's
// abscissae are evenly spaced.
#pragma once

#include <bit>
#include <cstdint>

#include "common/fixed_array.h"
#include "common/platform.h"  // first, before the SSE2 and AVX2 intrinsics of its source

namespace kav {

// The noise variance at or below which a signal counts as noiseless: the float
// nearest to 1.0e-7.
inline constexpr float MIN_NOISE_VARIANCE = std::bit_cast<float>(0x33D6BF95u);
// The ratio reported for a noiseless signal.
inline constexpr float NOISELESS_SNR = 1.0e7f;

// The room smooth_series works in, owned by the caller: the signal as it was
// before smoothing (at the end, what the smoothing removed from it), and the
// values of the pass being computed. Elements 1..n
// are written before they are read in every call, so nothing of one call is
// seen by the next.
struct SmoothingScratch {
  PointArray unsmoothed_s;
  PointArray smoothing_work;
};

void smooth_series(PointArray& grid_s, std::int32_t n, std::int32_t& smoothing_passes, float& snr,
                   SmoothingScratch& scratch);

namespace detail {

// The four statistics that smooth_series forms on the way to snr.
struct SeriesStatistics {
  float series_mean = 0.0f;
  float series_variance = 0.0f;
  float noise_mean = 0.0f;
  float noise_variance = 0.0f;
};

// smooth_series, also handing out its statistics.
void smooth_series(PointArray& grid_s, std::int32_t n, std::int32_t& smoothing_passes, float& snr,
                   SmoothingScratch& scratch, SeriesStatistics& statistics);

// The last step: snr from the two variances.
float signal_to_noise(float series_variance, float noise_variance);

// One pass of three-point means ((a + b) + c) / 3 over the interior points
// of before[0..n), written to after, in double precision for a signal whose
// sums of three are all exact: two points at a time with SSE2, four with
// AVX2, the same bits either way. smooth_series takes AVX2 where the
// processor has it.
void three_point_means_sse2(const float* before, float* after, std::int32_t n);
void three_point_means_avx2(const float* before, float* after, std::int32_t n,
                            struct RunningMeanChain* beside = nullptr);
bool processor_has_avx2();

// A running mean of values[0..count), advanced a step at a time beside other
// work (step) and completed by finish: the same steps in the same order as a
// loop of its own, so the same mean.
struct RunningMeanChain {
  const float* values = nullptr;
  std::int32_t count = 0;
  std::int32_t done = 0;
  float mean = 0.0f;
  void step();
  void finish();
};

}  // namespace detail

}  // namespace kav
