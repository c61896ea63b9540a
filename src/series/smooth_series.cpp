// SPDX-License-Identifier: MIT
#include "series/smooth_series.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/arithmetic.h"

namespace kav {

namespace detail {
namespace {

// Whether every sum of up to three of values[0..n) is exact in double
// precision, as it is when the nonzero magnitudes lie within a factor 2^28
// of each other. Let s be the smallest, in the binade [2^E, 2^(E+1)), and
// u = 2^(E-23) its ulp (or the subnormal step 2^-149): every value is a
// multiple of u, and below s 2^28 < 2^52 u. A sum of three is a multiple of
// g, the smallest ulp among its terms. If g > u, it is below 3 2^52 u <=
// 3 2^51 g < 2^53 g. If g = u, one term lies in s's binade, below 2^24 u,
// and the other two are floats below 2^52 u, so at most 2^52 u - 2^28 u
// each: the sum is below 2^53 u - 2^29 u + 2^24 u < 2^53 g. Either way it
// has at most 53 significant bits, and so has each partial sum.
bool sums_of_three_exact(const float* values, std::int32_t n) {
  const __m128 magnitude_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
  __m128 largest = _mm_setzero_ps();
  __m128 smallest = infinity;
  std::int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128 magnitude = _mm_and_ps(_mm_loadu_ps(values + i), magnitude_mask);
    largest = _mm_max_ps(largest, magnitude);
    const __m128 is_zero = _mm_cmpeq_ps(magnitude, _mm_setzero_ps());
    smallest =
        _mm_min_ps(smallest, _mm_or_ps(_mm_andnot_ps(is_zero, magnitude), _mm_and_ps(is_zero, infinity)));
  }
  float lanes_largest[4], lanes_smallest[4];
  _mm_storeu_ps(lanes_largest, largest);
  _mm_storeu_ps(lanes_smallest, smallest);
  float largest_magnitude =
      std::max(std::max(lanes_largest[0], lanes_largest[1]), std::max(lanes_largest[2], lanes_largest[3]));
  float smallest_magnitude = std::min(std::min(lanes_smallest[0], lanes_smallest[1]),
                                      std::min(lanes_smallest[2], lanes_smallest[3]));
  for (; i < n; ++i) {
    const float magnitude = std::fabs(values[i]);
    largest_magnitude = std::max(largest_magnitude, magnitude);
    if (magnitude != 0.0f) smallest_magnitude = std::min(smallest_magnitude, magnitude);
  }
  return static_cast<double>(largest_magnitude) < static_cast<double>(smallest_magnitude) * 0x1p28;
}

}  // namespace

// One pass of three-point means ((a + b) + c) / 3 over the interior points
// (before[1..n-2], counted from 0), formed in double precision two points at
// a time (in SSE2 registers, which every x86-64 processor has), where every
// sum is exact (sums_of_three_exact).
//
// Then the double mean S/3 rounds to the same float as the extended one. If
// S/3 has at most 53 significant bits both hold it exactly. Otherwise
// S = M 2^e with M < 2^53 not a multiple of 3, and S/3 is M/3 = Q + 1/3 or
// Q + 2/3, Q < 2^52: its binary digits end in 0101... or 1010... forever,
// starting at the 53rd digit at the latest. Rounded to 53 or 64 digits it
// therefore never lands exactly on a midpoint between two floats (that would
// need the 26th to the 53rd digits all equal, and the digits after them to
// round the right way), and a rounding that lands beside such a midpoint
// rounds to the float that S/3 itself rounds to.
//
// For instance 1 + 1 + (1 + 3 * 2^-23): the sum is exact, its third
// 1 + 2^-23 is a midpoint between the floats 1 and 1 + 2^-23 held exactly in
// both precisions, and both round it to 1.
void three_point_means_sse2(const float* before, float* after, std::int32_t n) {
  const __m128d three = _mm_set1_pd(3.0);
  auto two_at = [before](std::int32_t i) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(before + i))));
  };
  std::int32_t i = 1;
  __m128d left = two_at(0);  // the left neighbours of the points i and i + 1
  for (; i + 1 < n - 1; i += 2) {
    const __m128d centre = two_at(i);
    const __m128d right = two_at(i + 1);
    const __m128d sum = _mm_add_pd(_mm_add_pd(left, centre), right);
    _mm_storel_pi(reinterpret_cast<__m64*>(after + i), _mm_cvtpd_ps(_mm_div_pd(sum, three)));
    left = right;  // the next two points' left neighbours
  }
  for (; i < n - 1; ++i) {
    const double sum = (static_cast<double>(before[i - 1]) + static_cast<double>(before[i])) +
                       static_cast<double>(before[i + 1]);
    after[i] = static_cast<float>(sum / 3.0);
  }
}

void RunningMeanChain::step() {
  if (done < count) {
    mean = running_mean_step_fast(mean, values[done], done + 1);
    ++done;
  }
}

void RunningMeanChain::finish() {
  while (done < count) step();
}

// The means of the points i..i + 3, their right neighbours up to n - 1.
[[gnu::target("avx2"), gnu::always_inline]] inline void four_means_avx2(const float* before, float* after,
                                                                        std::int32_t i) {
  const __m256d left = _mm256_cvtps_pd(_mm_loadu_ps(before + i - 1));
  const __m256d centre = _mm256_cvtps_pd(_mm_loadu_ps(before + i));
  const __m256d right = _mm256_cvtps_pd(_mm_loadu_ps(before + i + 1));
  const __m256d sum = _mm256_add_pd(_mm256_add_pd(left, centre), right);
  _mm_storeu_ps(after + i, _mm256_cvtpd_ps(_mm256_div_pd(sum, _mm256_set1_pd(3.0))));
}

// The same pass four points at a time, in AVX2 registers: the same
// operations on every point, each rounded once to nearest as before, so the
// same bits; about twice as fast where the processor has AVX2 (its quotient
// of four doubles costs about what SSE2's of two does).
//
// A running mean handed in as beside takes a step every fifth group of four
// points: its chain of steps, each waiting for the one before, then runs
// under the pass's divisions instead of after them (every fifth measured
// fastest: closer steps make the pass wait for the chain).
[[gnu::target("avx2")]] void three_point_means_avx2(const float* before, float* after, std::int32_t n,
                                                    RunningMeanChain* beside) {
  std::int32_t i = 1;
  if (beside != nullptr) {
    for (; i + 19 < n - 1; i += 20) {
      for (std::int32_t group = 0; group < 5; ++group) four_means_avx2(before, after, i + 4 * group);
      beside->step();
    }
  }
  for (; i + 3 < n - 1; i += 4) four_means_avx2(before, after, i);
  for (; i < n - 1; ++i) {
    const double sum = (static_cast<double>(before[i - 1]) + static_cast<double>(before[i])) +
                       static_cast<double>(before[i + 1]);
    after[i] = static_cast<float>(sum / 3.0);
  }
}

bool processor_has_avx2() {
  static const bool has_avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has_avx2;
}

namespace {

// The pass for this processor; the chain beside it advances with the AVX2
// pass only.
void three_point_means(const float* before, float* after, std::int32_t n, RunningMeanChain& beside) {
  if (processor_has_avx2()) {
    three_point_means_avx2(before, after, n, &beside);
  } else {
    three_point_means_sse2(before, after, n);
  }
}

}  // namespace

float signal_to_noise(float series_variance, float noise_variance) {
  float snr = NOISELESS_SNR;
  if (noise_variance > MIN_NOISE_VARIANCE) {
    snr = store_single(divide(static_cast<extended>(series_variance) - noise_variance, noise_variance));
  }
  return snr;
}

void smooth_series(PointArray& grid_s, std::int32_t n, std::int32_t& smoothing_passes, float& snr,
                   SmoothingScratch& scratch, SeriesStatistics& statistics) {
  PointArray& unsmoothed_s = scratch.unsmoothed_s;
  PointArray& smoothing_work = scratch.smoothing_work;

  // 3. Keep the signal as it is (first: nothing before it can fault, and
  //    the mean of step 1 is taken from this copy).
  for (std::int32_t I = 1; I <= n; ++I) unsmoothed_s(I) = grid_s(I);

  // 1. The mean of the signal: its steps run beside the smoothing passes of
  //    step 5, which do not change the copy, and are completed after them.
  //    No step can fault.
  RunningMeanChain series_mean_chain{unsmoothed_s.data(), n};

  // 2. Its population variance (the mean of the rounded squares of the
  //    rounded deviations) is formed below, beside the mean of step 6: the
  //    two running means do not wait for each other.

  // 4. The number of passes: the integer part of the single-precision root.
  smoothing_passes = truncate_to_int32(square_root(static_cast<float>(n)));

  // 5. Three-point moving averages; every pass reads only the values of the
  //    pass before, and the end points never change. A mean of three finite
  //    floats lies between them: no pass can fault. The passes go back and
  //    forth between grid_s and smoothing_work; the last one is in grid_s.
  PointArray* from = &grid_s;
  PointArray* to = &smoothing_work;
  for (std::int32_t pass = 1; pass <= smoothing_passes; ++pass) {
    const PointArray& before = *from;
    PointArray& after = *to;
    after(1) = before(1);
    after(n) = before(n);
    if (sums_of_three_exact(before.data(), n)) {
      three_point_means(before.data(), after.data(), n, series_mean_chain);
    } else {
      for (std::int32_t I = 2; I <= n - 1; ++I) {
        after(I) = store_single_in_range(
            ((static_cast<extended>(before(I - 1)) + before(I)) + before(I + 1)) / 3.0L);
      }
    }
    std::swap(from, to);
  }
  if (from != &grid_s) {
    for (std::int32_t I = 1; I <= n; ++I) grid_s(I) = (*from)(I);
  }
  series_mean_chain.finish();
  const float series_mean = series_mean_chain.mean;

  // 2 and 6. The variance of the signal, from its copy, and the mean of what
  //    the smoothing removed: two chains of steps side by side, each in index
  //    order as before. The only fault either can meet is an overflow. The
  //    residuals take the place of the unsmoothed signal, each once its
  //    element has been read.
  PointArray& noise_residual = unsmoothed_s;
  float series_variance = 0.0f;
  float noise_mean = 0.0f;
  for (std::int32_t I = 1; I <= n; ++I) {
    const float unsmoothed = unsmoothed_s(I);
    const float deviation = store_single(static_cast<extended>(unsmoothed) - series_mean);
    const float deviation_squared = square(deviation);
    series_variance = running_mean_step_fast(series_variance, deviation_squared, I);
    noise_residual(I) = store_single(static_cast<extended>(unsmoothed) - grid_s(I));
    noise_mean = running_mean_step_fast(noise_mean, noise_residual(I), I);
  }

  // 7. Its population variance, of the same residuals.
  float noise_variance = 0.0f;
  for (std::int32_t I = 1; I <= n; ++I) {
    const float deviation = store_single(static_cast<extended>(noise_residual(I)) - noise_mean);
    const float deviation_squared = square(deviation);
    noise_variance = running_mean_step_fast(noise_variance, deviation_squared, I);
  }

  // 8. The ratio of the two spreads.
  snr = signal_to_noise(series_variance, noise_variance);

  statistics = {series_mean, series_variance, noise_mean, noise_variance};
}

}  // namespace detail

void smooth_series(PointArray& grid_s, std::int32_t n, std::int32_t& smoothing_passes, float& snr,
                   SmoothingScratch& scratch) {
  detail::SeriesStatistics statistics;
  detail::smooth_series(grid_s, n, smoothing_passes, snr, scratch, statistics);
}

}  // namespace kav
