// SPDX-License-Identifier: MIT
// The faster paths of the program against the straightforward procedures of
// tests/reference, bit for bit and fault for fault, on seeded random inputs
// full of the cases where a shortcut could go wrong: equal keys carrying
// different values, +0 and -0, equal levels, plateaus and shared times.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "analysis/analyse_series.h"
#include "analysis/find_minimum.h"
#include "analysis/level_sets.h"
#include "analysis/restore_signal.h"
#include "common/capacity.h"
#include "common/fixed_array.h"
#include "common/run_failure.h"
#include "kav/kav.h"
#include "output/format_real.h"
#include "reference/reference_stages.h"
#include "series/decimal_conversion.h"
#include "series/read_series.h"
#include "series/resample_uniform.h"
#include "series/smooth_series.h"
#include "series/sort_by_time.h"
#include "unit/test_support.h"
#include "verification/exact_format.h"
#include "verification/seeded_sequence.h"

namespace kav {
namespace {

// The decimal digits of a non-negative value, zeros in front to the width.
std::string zero_padded(int value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return digits;
}

using namespace unit;

using Seeded = support::SeededSequence;

// ---------------------------------------------------------------- ordering

// Sorts copies with both procedures and compares every element of the arrays
// (those beyond count too) and the fault.
void expect_same_sort(const std::vector<float>& key, const std::vector<float>& carried, int count,
                      const std::string& what) {
  std::vector<float> fast_key = key, fast_carried = carried;
  std::vector<float> reference_key = key, reference_carried = carried;
  const int fast_fault =
      fault_of([&] { sort_by_time(fast_key.data(), fast_carried.data(), count, scratch().sort); });
  const int reference_fault =
      fault_of([&] { reference::sort_by_time(reference_key.data(), reference_carried.data(), count); });
  ASSERT_EQ(fast_fault, reference_fault) << what;
  if (reference_fault != 0) return;
  for (std::size_t i = 0; i < key.size(); ++i) {
    ASSERT_EQ(bits(fast_key[i]), bits(reference_key[i])) << what << ", key " << i + 1;
    ASSERT_EQ(bits(fast_carried[i]), bits(reference_carried[i])) << what << ", carried " << i + 1;
  }
}

TEST(FastPaths, SortEveryPatternOfFewValues) {
  // Every sequence of up to 8 keys drawn from {-0, +0, 1, 2} (as far as 4^8
  // patterns go), each pair carrying its own label: every tie order that the
  // exchanges can make among few pairs.
  const float values[] = {-0.0f, 0.0f, 1.0f, 2.0f};
  for (int length = 2; length <= 8; ++length) {
    int patterns = 1;
    for (int i = 0; i < length; ++i) patterns *= 4;
    for (int pattern = 0; pattern < patterns; ++pattern) {
      std::vector<float> key, carried;
      for (int i = 0, rest = pattern; i < length; ++i, rest /= 4) {
        key.push_back(values[rest % 4]);
        carried.push_back(static_cast<float>(i + 1));
      }
      expect_same_sort(key, carried, length,
                       "pattern " + std::to_string(pattern) + " of " + std::to_string(length));
    }
  }
}

TEST(FastPaths, SortSeededManyEqualKeys) {
  // Long sequences over few key values (and -0 beside +0), carried values
  // often equal too, up to the restored signal's capacity; some counts stop
  // short of the arrays.
  Seeded random(1);
  for (int round = 0; round < 400; ++round) {
    const int size = 2 + random.below(round < 300 ? 60 : RESTORED_CAPACITY - 1);
    const int distinct = 1 + random.below(round % 2 == 0 ? 4 : size);
    std::vector<float> key, carried;
    for (int i = 0; i < size; ++i) {
      const int draw = random.below(distinct);
      key.push_back(draw == 0 && random.below(2) == 0 ? -0.0f : static_cast<float>(draw) * 0.5f);
      carried.push_back(static_cast<float>(random.below(round % 3 == 0 ? 2 : 1000)));
    }
    const int count = round % 5 == 0 ? random.below(size + 1) : size;
    expect_same_sort(key, carried, count, "round " + std::to_string(round));
  }
}

TEST(FastPaths, SortShapesOfTheRun) {
  // Already ascending, descending, ascending with repeats (a series with
  // shared times), and the restored signal of a dip (left extrema rising,
  // right ones falling, one abscissa shared).
  std::vector<float> ascending, descending, repeats, dip, label;
  for (int i = 0; i < RESTORED_CAPACITY - 4; ++i) {
    ascending.push_back(static_cast<float>(i));
    descending.push_back(static_cast<float>(-i));
    repeats.push_back(static_cast<float>(i / 3));
    dip.push_back(i % 2 == 0 ? static_cast<float>(i / 2) : static_cast<float>(2000 - i / 2));
    label.push_back(static_cast<float>(i % 7));
  }
  dip[dip.size() / 2] = dip[dip.size() / 2 + 3];
  const int count = static_cast<int>(label.size());
  expect_same_sort(ascending, label, count, "ascending");
  expect_same_sort(descending, label, count, "descending");
  expect_same_sort(repeats, label, count, "ascending with repeats");
  expect_same_sort(dip, label, count, "restored dip");
}

// Calls visit with every sequence of `length` keys drawn from 0 .. values - 1
// that uses every one of them. Over values = 1 .. length these are all the
// arrangements of `length` keys up to the order of their values, ties
// included.
template <typename Visit>
void for_every_key_order(std::vector<int>& keys, std::vector<int>& uses, int length, int values,
                         Visit visit) {
  const int placed = static_cast<int>(keys.size());
  if (placed == length) {
    visit(keys);
    return;
  }
  const int unused = static_cast<int>(std::count(uses.begin(), uses.begin() + values, 0));
  for (int value = 0; value < values; ++value) {
    // The places left must still take every value not used yet.
    if (unused - (uses[static_cast<std::size_t>(value)] == 0 ? 1 : 0) > length - placed - 1) continue;
    keys.push_back(value);
    ++uses[static_cast<std::size_t>(value)];
    for_every_key_order(keys, uses, length, values, visit);
    --uses[static_cast<std::size_t>(value)];
    keys.pop_back();
  }
}

TEST(FastPaths, SortEveryOrderOfUpToEightKeys) {
  // Every arrangement of up to 8 keys up to the order of their values, each
  // pair carrying its own label.
  int orders = 0;
  for (int length = 2; length <= 8; ++length) {
    for (int values = 1; values <= length; ++values) {
      std::vector<int> keys, uses(static_cast<std::size_t>(values), 0);
      for_every_key_order(keys, uses, length, values, [&](const std::vector<int>& order) {
        std::vector<float> key, carried;
        for (int i = 0; i < length; ++i) {
          key.push_back(static_cast<float>(order[static_cast<std::size_t>(i)]));
          carried.push_back(static_cast<float>(i + 1));
        }
        std::string what = "keys ";  // short enough to need no allocation
        for (const int k : order) what.push_back(static_cast<char>('0' + k));
        expect_same_sort(key, carried, length, what);
        ++orders;
      });
    }
  }
  // The ordered partitions of 2 .. 8 items: 3 + 13 + 75 + 541 + 4683 + 47293 + 545835.
  EXPECT_EQ(orders, 598443);
}

TEST(FastPaths, SortTieDenseShapes) {
  // Up to the restored signal's capacity: all keys equal, two values
  // alternating (either first), runs of equal keys at both ends around a
  // scrambled middle (the smallest value at both ends, the largest at both,
  // or one at each), each with carried values that repeat or not.
  Seeded random(8);
  for (int round = 0; round < 120; ++round) {
    const int count = 2 + random.below(round < 60 ? 40 : RESTORED_CAPACITY - 1);
    const int shape = round % 6;
    const int end = 1 + count / (3 + random.below(4));  // the length of each end run
    std::vector<float> key, carried;
    for (int i = 0; i < count; ++i) {
      float value = 0.0f;
      switch (shape) {
        case 0:
          value = 3.0f;
          break;
        case 1:
        case 2:
          value = (i + shape) % 2 == 0 ? 1.0f : 2.0f;
          break;
        default: {
          const bool at_end = i < end || i >= count - end;
          const float low = shape == 4 ? 9.0f : -1.0f;   // the left end's value
          const float high = shape == 3 ? -1.0f : 9.0f;  // the right end's value
          value = !at_end ? static_cast<float>(random.below(5)) : (i < end ? low : high);
        }
      }
      key.push_back(value == 0.0f && random.below(2) == 0 ? -0.0f : value);
      carried.push_back(static_cast<float>(random.below(round % 4 == 0 ? 2 : 1000)));
    }
    expect_same_sort(key, carried, count,
                     "shape " + std::to_string(shape) + ", round " + std::to_string(round));
  }
}

TEST(FastPaths, SortRestoredSignalsOfNoisyDips) {
  // The restored signals of generated noisy 512-point dips as the analysis
  // makes them. Now and then two levels share an extremum, so that equal
  // abscissae carry different levels: the case the ordering must settle as
  // the exchanges do. Times that start far from zero (every other dip) make
  // it common: their crossings round to fewer values.
  Seeded random(9);
  static AnalysisData run;
  static PointArray series_t;
  static PointArray series_x;
  int with_ties = 0;
  for (int dip = 0; dip < 120; ++dip) {
    const double start = dip % 2 == 0 ? 0.0 : 100.0;
    const double depth = 2.0 + 18.0 * random.below(1000) / 1000.0;
    const double noise = depth * (0.002 + 0.048 * random.below(1000) / 1000.0);
    const double centre = 0.35 + 0.3 * random.below(1000) / 1000.0;
    for (int i = 1; i <= MAX_POINTS; ++i) {
      const double u = (static_cast<double>(i - 1) / (MAX_POINTS - 1) - centre) / 0.5;
      double value = depth * u * u + noise * (random.below(1000000) / 1e6 - 0.5);
      if (i == 1 || i == MAX_POINTS) value = depth * 1.6 + random.below(1000) / 1000.0;
      series_t(i) = static_cast<float>(start + static_cast<double>(i - 1) * 0.01);
      series_x(i) = static_cast<float>(std::round(value * 1e6) / 1e6);
    }
    analyse_series(series_t.data(), series_x.data(), MAX_POINTS, scratch(), run);
    std::vector<float> key, carried;
    for (int k = 1; k <= run.level_count; ++k) {
      key.insert(key.end(), {run.level_y1(k), run.level_y2(k)});
      carried.insert(carried.end(), {run.level_s(k), run.level_s(k)});
    }
    bool tie = false;
    for (std::size_t i = 0; i < key.size() && !tie; ++i) {
      for (std::size_t j = i + 1; j < key.size() && !tie; ++j) {
        tie = key[i] == key[j] && bits(carried[i]) != bits(carried[j]);
      }
    }
    with_ties += tie ? 1 : 0;
    expect_same_sort(key, carried, static_cast<int>(key.size()), "dip " + std::to_string(dip));
  }
  EXPECT_GE(with_ties, 10) << "too few dips with shared extrema to hold the ordering to the exchanges";
}

TEST(FastPaths, SortNotANumberFaultsLikeTheExchanges) {
  // A not-a-number key anywhere among the counted pairs faults; beyond count
  // it is never compared.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int at = 0; at < 4; ++at) {
    std::vector<float> key = {3.0f, 1.0f, 2.0f, 1.0f};
    const std::vector<float> carried = {1, 2, 3, 4};
    key[static_cast<std::size_t>(at)] = nan;
    for (int count = 0; count <= 4; ++count) {
      expect_same_sort(key, carried, count, "not a number at " + std::to_string(at + 1));
    }
  }
}

// ---------------------------------------------------------------- smoothing

// A float of every kind a signal can hold: any finite bit pattern (subnormal,
// huge, -0), a value with few significant bits (so that sums, means and
// differences land exactly on midpoints between floats), or a value close to
// centre.
float drawn_float(Seeded& random, float centre) {
  switch (random.below(4)) {
    case 0: {
      float value;
      do {
        value = std::bit_cast<float>(random.next() << 8 | random.next() >> 16);
      } while (!std::isfinite(value));
      return value;
    }
    case 1:
      return std::ldexp(static_cast<float>(random.below(64) - 32), random.below(12) - 6);
    default:
      return centre + (random.unit() - 0.5f) * std::ldexp(1.0f, random.below(8) - 4);
  }
}

TEST(FastPaths, RunningMeanStepsDecideLikeTheExtendedOnes) {
  // The double-precision step against the extended expression, bit for bit,
  // on pairs near and far, tied and huge, and on steps exactly halfway
  // between two floats or within a rounding of it, where only the extended
  // way can decide.
  Seeded random(14);
  for (int round = 0; round < 400000; ++round) {
    const float centre = round % 3 == 0 ? 0.0f : drawn_float(random, 1.0f);
    const float a = drawn_float(random, centre);
    const float b = drawn_float(random, centre);
    const int k = 1 + random.below(round % 2 == 0 ? 8 : MAX_POINTS);
    ASSERT_EQ(bits(running_mean_step_fast(a, b, k)), bits(running_mean_step(a, b, k)))
        << a << ", " << b << ", " << k;
  }
  const float one_up = std::nextafter(1.0f, 2.0f);
  const struct {
    float a, b;
    int k;
  } cases[] = {{1.0f, one_up, 2},
               {one_up, 1.0f, 2},
               {1.0f, std::nextafter(one_up, 2.0f), 4},
               {3.0f, 3.0f + 3.0f * std::ldexp(1.0f, -22), 3},
               {0.0f, std::ldexp(1.0f, -149), 2},
               {std::ldexp(1.0f, 24), 1.0f, 2},
               {1.0f, std::ldexp(1.0f, -24), 1},
               {1.0f, -std::ldexp(1.0f, -25), 3},
               {3.0e38f, -3.0e38f, MAX_POINTS}};
  for (const auto& c : cases) {
    EXPECT_EQ(bits(running_mean_step_fast(c.a, c.b, c.k)), bits(running_mean_step(c.a, c.b, c.k)))
        << c.a << ", " << c.b << ", " << c.k;
  }
}

// Smooths copies with both procedures and compares the smoothed signal, the
// passes, the statistics, snr and the fault.
void expect_same_smoothing(const PointArray& signal, std::int32_t n, const std::string& what) {
  PointArray fast_s = signal, reference_s = signal;
  std::int32_t passes = 0;
  float snr = 0.0f;
  detail::SeriesStatistics statistics;
  reference::SmoothingOutcome outcome;
  const int fast_fault =
      fault_of([&] { detail::smooth_series(fast_s, n, passes, snr, scratch().smoothing, statistics); });
  const int reference_fault = fault_of([&] { outcome = reference::smooth_series(reference_s, n); });
  ASSERT_EQ(fast_fault, reference_fault) << what;
  if (reference_fault != 0) return;
  ASSERT_EQ(bits_of(fast_s, n), bits_of(reference_s, n)) << what;
  ASSERT_EQ(passes, outcome.smoothing_passes) << what;
  ASSERT_EQ(bits(statistics.series_mean), bits(outcome.series_mean)) << what;
  ASSERT_EQ(bits(statistics.series_variance), bits(outcome.series_variance)) << what;
  ASSERT_EQ(bits(statistics.noise_mean), bits(outcome.noise_mean)) << what;
  ASSERT_EQ(bits(statistics.noise_variance), bits(outcome.noise_variance)) << what;
  ASSERT_EQ(bits(snr), bits(outcome.snr)) << what;
}

TEST(FastPaths, SmoothingPassesTwoAndFourPointsAtATime) {
  // Both vector passes against the extended three-point mean, point by
  // point, on signals whose sums of three are exact (values within a factor
  // 2^28 of each other, signs mixed, zeros among them) and of every length,
  // so that every remainder of two and of four is met. The four-at-a-time
  // pass runs only where the processor has AVX2.
  Seeded random(31);
  for (int round = 0; round < 2000; ++round) {
    const std::int32_t n = 3 + random.below(round < 1500 ? 20 : MAX_POINTS - 2);
    const float scale = std::ldexp(1.0f, random.below(60) - 30);
    std::vector<float> before(static_cast<std::size_t>(n));
    for (float& value : before) {
      value = random.below(10) == 0 ? 0.0f
                                    : scale * (random.unit() + 0.5f) * (random.below(2) == 0 ? 1.0f : -1.0f) *
                                          std::ldexp(1.0f, random.below(20));
    }
    std::vector<float> expected(before), two(before), four(before);
    for (std::int32_t i = 1; i < n - 1; ++i) {
      const auto at = [&before](std::int32_t k) { return before[static_cast<std::size_t>(k)]; };
      expected[static_cast<std::size_t>(i)] =
          store_single(((static_cast<extended>(at(i - 1)) + at(i)) + at(i + 1)) / 3.0L);
    }
    detail::three_point_means_sse2(before.data(), two.data(), n);
    ASSERT_EQ(bits_of(two), bits_of(expected)) << "two at a time, round " << round;
    if (!detail::processor_has_avx2()) continue;
    detail::three_point_means_avx2(before.data(), four.data(), n);
    ASSERT_EQ(bits_of(four), bits_of(expected)) << "four at a time, round " << round;
  }
}

TEST(FastPaths, SmoothingSeededSignals) {
  // Noisy dips, signals of few values, signals of any float (which overflow
  // on the way, and whose sums are inexact in double precision), signals near
  // the float range's ends and signals whose means are midpoints.
  Seeded random(17);
  for (int round = 0; round < 1500; ++round) {
    const std::int32_t n = 3 + random.below(round < 1000 ? 40 : MAX_POINTS - 2);
    const float centre = round % 4 == 0 ? 0.0f : drawn_float(random, 100.0f);
    PointArray signal;
    for (std::int32_t i = 1; i <= n; ++i) {
      const float offset = (static_cast<float>(i) - static_cast<float>(n) / 2.0f) / static_cast<float>(n);
      switch (round % 5) {
        case 0:
          signal(i) = drawn_float(random, centre);
          break;
        case 1:
          signal(i) = static_cast<float>(random.below(5)) * 0.5f;
          break;
        case 2:
          signal(i) =
              (random.below(2) == 0 ? 1.0f : -1.0f) * std::ldexp(random.unit(), 100 + random.below(28));
          break;
        case 3:
          // Values just below and above 1: many three-point means lie
          // exactly halfway between two floats.
          signal(i) = 1.0f + static_cast<float>(random.below(16) - 8) * 0x1p-24f;
          break;
        default:
          signal(i) = 100.0f * offset * offset + random.unit() - 0.5f;
          break;
      }
    }
    expect_same_smoothing(signal, n, "round " + std::to_string(round));
  }
}

TEST(FastPaths, SmoothingSumsJustBeyondTheExactRange) {
  // Magnitudes a factor just under 2^30 apart: 1, 175 2^-30 and
  // 2^-30 (1 + 2^-23). Their sum 1 + 11 2^-26 + 2^-53 needs 54 bits: double
  // precision rounds it (to even) onto three times a midpoint between two
  // floats, and its third then rounds down, while the exact third lies just
  // above that midpoint and rounds up. Only the extended sum gives the right
  // mean, so these signals must not take the double path.
  const float large = 1.0f;
  const float middle = 175.0f * 0x1p-30f;
  const float small = 0x1p-30f * (1.0f + 0x1p-23f);
  const float mean = 11184813.0f * 0x1p-25f;  // the float above (2^26 + 11) 2^-26 / 3
  const struct {
    const char* order;
    std::vector<float> values;
  } cases[] = {
      {"large, middle, small", {large, middle, small}},
      {"small, middle, large", {small, middle, large}},
      {"negated", {-large, -middle, -small}},
  };
  for (const auto& test : cases) {
    for (const int scale : {0, -60, 60}) {
      PointArray signal;
      const auto n = static_cast<std::int32_t>(test.values.size());
      for (std::int32_t i = 1; i <= n; ++i)
        signal(i) = std::ldexp(test.values[static_cast<std::size_t>(i - 1)], scale);
      const std::string what = std::string(test.order) + " times 2^" + std::to_string(scale);
      expect_same_smoothing(signal, n, what);
      PointArray smoothed = signal;
      std::int32_t passes = 0;
      float snr = 0.0f;
      smooth_series(smoothed, n, passes, snr, scratch().smoothing);
      EXPECT_EQ(bits(std::fabs(smoothed(2))), bits(std::ldexp(mean, scale))) << what;
    }
  }
}

// ---------------------------------------------------------------- level sets

// The abscissa of the last grid point with the lowest value: where the
// minimum search puts the minimum.
float last_lowest_abscissa(const PointArray& grid_y, const PointArray& grid_s, int point_count) {
  float minimum_y = grid_y(1);
  float smallest = grid_s(1);
  for (int i = 2; i <= point_count; ++i) {
    if (grid_s(i) <= smallest) {
      smallest = grid_s(i);
      minimum_y = grid_y(i);
    }
  }
  return minimum_y;
}

void expect_same_level_sets(const PointArray& grid_y, const PointArray& grid_s, int point_count,
                            float minimum_y, const std::string& what) {
  PointArray fast_y1, fast_y2, fast_s, reference_y1, reference_y2, reference_s;
  for (PointArray* array : {&fast_y1, &fast_y2, &fast_s, &reference_y1, &reference_y2, &reference_s}) {
    array->fill(UNTOUCHED);
  }
  std::int32_t fast_count = -1, reference_count = -1;
  find_level_sets(grid_y, grid_s, point_count, minimum_y, fast_y1, fast_y2, fast_s, fast_count,
                  scratch().level_sweep);
  reference::find_level_sets(grid_y, grid_s, point_count, minimum_y, reference_y1, reference_y2, reference_s,
                             reference_count);
  ASSERT_EQ(fast_count, reference_count) << what;
  for (int k = 1; k <= MAX_POINTS; ++k) {
    ASSERT_EQ(bits(fast_y1(k)), bits(reference_y1(k))) << what << ", y1 of level set " << k;
    ASSERT_EQ(bits(fast_y2(k)), bits(reference_y2(k))) << what << ", y2 of level set " << k;
    ASSERT_EQ(bits(fast_s(k)), bits(reference_s(k))) << what << ", level " << k;
  }
}

TEST(FastPaths, LevelSetsSeededGrids) {
  // Ordinates drawn from few values (equal levels, plateaus, grid points on
  // levels, -0 beside +0) or from many; abscissae uniform, uneven, repeated
  // or descending; the minimum as the search finds it, or any grid abscissa.
  Seeded random(2);
  for (int round = 0; round < 3000; ++round) {
    const int point_count = 1 + random.below(round < 2500 ? 24 : MAX_POINTS);
    const int distinct = 1 + random.below(round % 3 == 0 ? 4 : 1000);
    PointArray grid_y, grid_s;
    float abscissa = static_cast<float>(random.below(9)) - 4.0f;
    for (int i = 1; i <= point_count; ++i) {
      const int draw = random.below(distinct);
      grid_s(i) = draw == 0 && random.below(2) == 0 ? -0.0f : static_cast<float>(draw - distinct / 3) * 0.75f;
      switch (round % 4) {
        case 0:
          abscissa = static_cast<float>(i);
          break;
        case 1:
          abscissa += static_cast<float>(random.below(3)) * 0.1f;
          break;
        case 2:
          abscissa -= static_cast<float>(1 + random.below(100)) / 64.0f;
          break;
        default:
          abscissa = static_cast<float>(random.below(1000)) / 7.0f;
          break;
      }
      grid_y(i) = abscissa;
    }
    if (round % 7 == 0) grid_s(point_count) = grid_s(1 + random.below(point_count));
    const float minimum_y = round % 5 == 0 ? grid_y(1 + random.below(point_count))
                                           : last_lowest_abscissa(grid_y, grid_s, point_count);
    expect_same_level_sets(grid_y, grid_s, point_count, minimum_y, "round " + std::to_string(round));
  }
}

TEST(FastPaths, LevelSetsOfFullDips) {
  // Full grids whose every interior point lies below both ends: a smooth
  // dip, a noisy one and one with a wide flat bottom.
  Seeded random(3);
  for (int shape = 0; shape < 3; ++shape) {
    PointArray grid_y, grid_s;
    for (int i = 1; i <= MAX_POINTS; ++i) {
      const float offset = (static_cast<float>(i) - 256.5f) / 255.5f;
      float value = 100.0f * offset * offset;
      if (shape == 1) value += static_cast<float>(random.below(1000)) / 1000.0f;
      if (shape == 2 && value < 20.0f) value = 20.0f;
      grid_y(i) = static_cast<float>(i) * 0.01f;
      grid_s(i) = (i == 1 || i == MAX_POINTS) ? 110.0f : value;
    }
    expect_same_level_sets(grid_y, grid_s, MAX_POINTS, grid_y(256), "dip shape " + std::to_string(shape));
  }
}

TEST(FastPaths, LevelSetsOfFlatEnds) {
  // Grids that end on a floor they never leave, so that the minimum is the
  // last grid point and the levels on the floor find no crossing right of
  // it: a fall to a floor (+0 beside -0 on it, the floor's value met before
  // it too), a constant grid, and the same at full capacity.
  Seeded random(8);
  for (int round = 0; round < 2000; ++round) {
    const int point_count = 2 + random.below(round < 1800 ? 24 : MAX_POINTS - 1);
    const int distinct = 1 + random.below(round % 3 == 0 ? 4 : 100);
    const int floor_length = round % 10 == 0 ? point_count : 1 + random.below(std::min(point_count, 6));
    PointArray grid_y, grid_s;
    float abscissa = static_cast<float>(random.below(9)) - 4.0f;
    for (int i = 1; i <= point_count; ++i) {
      abscissa += round % 2 == 0 ? 1.0f : static_cast<float>(random.below(3)) * 0.1f;
      grid_y(i) = abscissa;
      if (i > point_count - floor_length) {
        grid_s(i) = random.below(2) == 0 ? -0.0f : 0.0f;
      } else {
        grid_s(i) = static_cast<float>(random.below(distinct)) * 0.5f;
      }
    }
    const float minimum_y = last_lowest_abscissa(grid_y, grid_s, point_count);
    expect_same_level_sets(grid_y, grid_s, point_count, minimum_y, "round " + std::to_string(round));
  }
}

// ---------------------------------------------------------------- resampling

// Resamples with both procedures; the grids, every element beyond them and
// the fault (the first failing interval decides it) must agree.
void expect_same_resampling(const PointArray& series_t, const PointArray& series_x, int n, int m,
                            const std::string& what) {
  PointArray fast_y, fast_s, reference_y, reference_s;
  for (PointArray* array : {&fast_y, &fast_s, &reference_y, &reference_s}) array->fill(UNTOUCHED);
  const int fast_fault = fault_of([&] { resample_uniform(series_t, series_x, n, m, fast_y, fast_s); });
  const int reference_fault =
      fault_of([&] { reference::resample_uniform(series_t, series_x, n, m, reference_y, reference_s); });
  ASSERT_EQ(fast_fault, reference_fault) << what;
  for (int i = 1; i <= MAX_POINTS; ++i) {
    ASSERT_EQ(bits(fast_y(i)), bits(reference_y(i))) << what << ", grid_y " << i;
    ASSERT_EQ(bits(fast_s(i)), bits(reference_s(i))) << what << ", grid_s " << i;
  }
}

TEST(FastPaths, ResampleSeededSeries) {
  // Sorted series with shared times (+0 beside -0 among them), grids finer
  // and coarser than the series, all times equal, steep brackets whose
  // slopes overflow, and subnormal times from 0 (whose grid is held at t(n)).
  Seeded random(6);
  for (int round = 0; round < 3000; ++round) {
    const int n = 1 + random.below(round < 2500 ? 40 : MAX_POINTS);
    const int m = round % 50 == 0 ? 1 : 2 + random.below(round < 2500 ? 60 : MAX_POINTS - 1);
    const bool subnormal = round % 7 != 0 && round % 13 == 0;
    std::vector<float> t, x;
    float time = static_cast<float>(random.below(5)) - 2.0f;
    if (subnormal) time = 0.0f;
    for (int i = 0; i < n; ++i) {
      if (random.below(3) == 0)
        time += static_cast<float>(random.below(4)) * (round % 7 == 0 ? 1e-7f
                                                       : subnormal    ? 0x1p-149f
                                                                      : 0.25f);
      t.push_back(time == 0.0f && random.below(2) == 0 ? -0.0f : time);
      x.push_back(round % 9 == 0 && random.below(8) == 0 ? 3e38f
                                                         : static_cast<float>(random.below(2001) - 1000) /
                                                               7.0f * (subnormal ? 0x1p-140f : 1.0f));
    }
    if (round % 11 == 0) std::fill(t.begin(), t.end(), t[0]);
    PointArray series_t, series_x;
    for (int i = 1; i <= n; ++i) {
      series_t(i) = t[static_cast<std::size_t>(i - 1)];
      series_x(i) = x[static_cast<std::size_t>(i - 1)];
    }
    expect_same_resampling(series_t, series_x, n, m, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

TEST(FastPaths, ResampleManySharedTimes) {
  // Sorted series with many repeated times (drawn from few values), so that
  // grid abscissae often fall on shared times, and grids finer and coarser
  // than the series.
  Seeded random(12345);
  for (int round = 0; round < 200; ++round) {
    const int n = 2 + random.below(40);
    const int m = 2 + random.below(60);
    PointArray t, x;
    float time = static_cast<float>(random.below(5));
    for (int i = 1; i <= n; ++i) {
      if (random.below(3) == 0) time += static_cast<float>(random.below(4)) * 0.25f;
      t(i) = time;
      x(i) = static_cast<float>(random.below(2001) - 1000) / 7.0f;
    }
    expect_same_resampling(t, x, n, m, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

TEST(FastPaths, ResampleAnyFloats) {
  // Times and values of every kind (huge, subnormal, few significant bits)
  // where abscissae, slopes and ordinates land on or near midpoints between
  // floats, or overflow.
  Seeded random(1414);
  for (int round = 0; round < 2000; ++round) {
    const int n = 2 + random.below(round < 1500 ? 30 : MAX_POINTS - 1);
    const int m = 2 + random.below(round < 1500 ? 40 : MAX_POINTS - 1);
    const float centre = round % 3 == 0 ? 0.0f : drawn_float(random, 1.0f);
    std::vector<float> t;
    for (int i = 0; i < n; ++i) t.push_back(drawn_float(random, centre));
    std::sort(t.begin(), t.end());
    PointArray series_t, series_x;
    for (int i = 1; i <= n; ++i) {
      series_t(i) = t[static_cast<std::size_t>(i - 1)];
      series_x(i) = drawn_float(random, centre);
    }
    expect_same_resampling(series_t, series_x, n, m, "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

// ---------------------------------------------------------------- centroids

// Optimises with both procedures and compares every result, moment and work
// array element, and the fault.
void expect_same_centroids(const PointArray& level_y1, const PointArray& level_y2, std::int32_t level_count,
                           std::int32_t smoothing_passes, const std::string& what) {
  PointArray fast_u, fast_v, reference_u, reference_v;
  for (PointArray* array : {&fast_u, &fast_v, &reference_u, &reference_v}) array->fill(UNTOUCHED);
  CentroidResults results;
  detail::CentroidMoments moments;
  reference::CentroidOutcome outcome;
  const int fast_fault = fault_of([&] {
    detail::optimise_centroids(level_y1, level_y2, level_count, smoothing_passes, fast_u, fast_v, results,
                               moments);
  });
  const int reference_fault = fault_of([&] {
    outcome = reference::optimise_centroids(level_y1, level_y2, level_count, smoothing_passes, reference_u,
                                            reference_v);
  });
  ASSERT_EQ(fast_fault, reference_fault) << what;
  if (reference_fault != 0) return;
  const float fast_values[] = {
      moments.gap_mean,         moments.y2_mean,      moments.sum_uv,      moments.sum_uu,
      moments.moment_vv,        moments.moment_uv,    moments.moment_uu,   results.t_opt,
      results.extremum_opt,     results.variance_opt, results.error_opt,   results.extremum_sym,
      results.variance_sym,     results.error_sym,    results.entropy_opt, results.entropy_sym,
      results.noise_propagation};
  const reference::CentroidOutcome& o = outcome;
  const float reference_values[] = {
      o.moments.gap_mean,         o.moments.y2_mean,      o.moments.sum_uv,      o.moments.sum_uu,
      o.moments.moment_vv,        o.moments.moment_uv,    o.moments.moment_uu,   o.results.t_opt,
      o.results.extremum_opt,     o.results.variance_opt, o.results.error_opt,   o.results.extremum_sym,
      o.results.variance_sym,     o.results.error_sym,    o.results.entropy_opt, o.results.entropy_sym,
      o.results.noise_propagation};
  for (std::size_t i = 0; i < std::size(fast_values); ++i) {
    ASSERT_EQ(bits(fast_values[i]), bits(reference_values[i])) << what << ", value " << i;
  }
  ASSERT_EQ(bits_of(fast_u, MAX_POINTS), bits_of(reference_u, MAX_POINTS)) << what;
  ASSERT_EQ(bits_of(fast_v, MAX_POINTS), bits_of(reference_v, MAX_POINTS)) << what;
}

TEST(FastPaths, CentroidsSeededLevelSets) {
  // Extrema as level sets hold them (two sides of a dip, noisy), small
  // integers and eighths, where the running means land exactly on or beside
  // midpoints between floats (the estimates must hand those to the extended
  // way), any float bit pattern, empty sides at 0.0 and -0.0, widths equal
  // to a float's last bit, extrema 2^60 apart, mixed magnitudes up to the
  // overflow of a store.
  Seeded random(21);
  for (int round = 0; round < 6000; ++round) {
    const int level_count = 1 + random.below(round < 4000 ? 12 : MAX_POINTS - 2);
    const int kind = round % 7;
    const float centre = drawn_float(random, 1.0f);
    PointArray level_y1, level_y2;
    for (int k = 1; k <= level_count; ++k) {
      float y1 = 0.0f, y2 = 0.0f;
      switch (kind) {
        case 0:  // a noisy dip's extrema about its centre
          y1 = 2.5f - static_cast<float>(random.unit()) * 2.0f;
          y2 = 2.5f + static_cast<float>(random.unit()) * 2.0f;
          break;
        case 1:  // eighths and small integers
          y1 = static_cast<float>(random.below(64) - 16) * 0.125f;
          y2 = static_cast<float>(random.below(64)) * (random.below(2) == 0 ? 1.0f : 0.125f);
          break;
        case 2:
          y1 = drawn_float(random, centre);
          y2 = drawn_float(random, centre);
          break;
        case 3:  // widths of a last bit or two, far from zero
          y1 = centre;
          y2 = std::nextafter(centre, random.below(2) == 0 ? INFINITY : -INFINITY);
          if (random.below(3) == 0) y2 = std::nextafter(y2, INFINITY);
          break;
        case 4:  // empty sides beside wide extrema
          y1 = random.below(3) == 0 ? (random.below(2) == 0 ? -0.0f : 0.0f) : 100.0f + random.unit();
          y2 = random.below(3) == 0 ? 0.0f : std::ldexp(centre, random.below(40) - 20);
          break;
        case 5:  // one extremum 2^60 beyond the other: the double gap rounds,
                 // its deviation from the mean cancels
          y1 = std::ldexp(1.0f + static_cast<float>(random.below(2)) * 0x1p-23f, 30);
          y2 = std::ldexp(static_cast<float>(random.unit()), -30);
          if (random.below(2) == 0) std::swap(y1, y2);
          break;
        default:  // huge magnitudes, some beyond what a store can hold
          y1 = std::ldexp(static_cast<float>(random.unit()) - 0.5f, 100 + random.below(29));
          y2 = std::ldexp(static_cast<float>(random.unit()), 100 + random.below(29));
          break;
      }
      level_y1(k) = y1;
      level_y2(k) = y2;
    }
    expect_same_centroids(level_y1, level_y2, level_count, 1 + random.below(22),
                          "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
  // No level set at all, and one level set (every gap deviation zero).
  PointArray none, one;
  expect_same_centroids(none, none, 0, 2, "no level set");
  one(1) = 1.0f;
  expect_same_centroids(one, none, 1, 2, "one level set");
  // A gap mean of -2^-149, halved to a tie that rounds to -0; then equal
  // extrema, whose step keeps -0 where the estimate would give +0.
  PointArray y1, y2;
  const float smallest = std::ldexp(1.0f, -149);
  const float extrema[][2] = {{0.0f, smallest}, {1.0f, 1.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}};
  for (int k = 1; k <= 4; ++k) {
    y1(k) = extrema[k - 1][0];
    y2(k) = extrema[k - 1][1];
  }
  expect_same_centroids(y1, y2, 4, 2, "a gap mean of -0");
}

// ---------------------------------------------------------------- restoration

TEST(FastPaths, RestoreSeededLevelSets) {
  // Level sets whose extrema repeat across levels (shared abscissae with
  // different levels), empty sides at 0.0 (and -0.0), equal levels, up to
  // the full 510 level sets.
  Seeded random(7);
  for (int round = 0; round < 400; ++round) {
    const int level_count = random.below(round < 300 ? 30 : MAX_POINTS - 1);
    const int abscissae = 1 + random.below(round % 2 == 0 ? 6 : 2000);
    PointArray level_y1, level_y2, level_s;
    for (int k = 1; k <= level_count; ++k) {
      auto abscissa = [&] {
        const int draw = random.below(abscissae);
        return draw == 0 ? (random.below(2) == 0 ? -0.0f : 0.0f) : static_cast<float>(draw) * 0.125f;
      };
      level_y1(k) = abscissa();
      level_y2(k) = abscissa();
      level_s(k) = static_cast<float>(random.below(round % 3 == 0 ? 3 : 1000));
    }
    RestoredArray fast_y, fast_s, reference_y, reference_s;
    for (RestoredArray* array : {&fast_y, &fast_s, &reference_y, &reference_s}) array->fill(UNTOUCHED);
    std::int32_t fast_count = -1, reference_count = -1;
    restore_signal(level_y1, level_y2, level_s, level_count, fast_y, fast_s, fast_count, scratch().sort);
    reference::restore_signal(level_y1, level_y2, level_s, level_count, reference_y, reference_s,
                              reference_count);
    ASSERT_EQ(fast_count, reference_count) << "round " << round;
    for (int j = 1; j <= RESTORED_CAPACITY; ++j) {
      ASSERT_EQ(bits(fast_y(j)), bits(reference_y(j))) << "round " << round << ", point " << j;
      ASSERT_EQ(bits(fast_s(j)), bits(reference_s(j))) << "round " << round << ", point " << j;
    }
  }
}

// ---------------------------------------------------------------- reading

// A value field as series files hold them, or nearly: signs, digits with
// points, exponent letters with signs, the minus rule's exponents, more
// digits than are kept, long exponents, and now and then a stray character.
std::string random_field(Seeded& random) {
  static constexpr std::string_view SIGNS = "+-";
  static constexpr std::string_view LETTERS = "EeDd";
  static constexpr std::string_view STRAYS = "x.+-*/(),':\x1a";
  auto digits = [&](int most) {
    std::string text;
    for (int n = random.below(most + 1); n > 0; --n) {
      text += static_cast<char>('0' + (random.below(3) == 0 ? 0 : random.below(10)));
    }
    return text;
  };
  std::string field;
  if (random.below(4) == 0) field += SIGNS[static_cast<std::size_t>(random.below(2))];
  field += digits(random.below(4) == 0 ? 22 : 8);
  if (random.below(3) != 0) field += '.' + digits(random.below(4) == 0 ? 22 : 8);
  switch (random.below(6)) {
    case 0:
      field += LETTERS[static_cast<std::size_t>(random.below(4))];
      if (random.below(2) == 0) field += SIGNS[static_cast<std::size_t>(random.below(2))];
      field += digits(random.below(5) == 0 ? 7 : 2);
      break;
    case 1:
      field += '-' + digits(2);  // the minus rule
      break;
    default:
      break;
  }
  if (random.below(25) == 0) {
    field.insert(static_cast<std::size_t>(random.below(static_cast<int>(field.size()) + 1)), 1,
                 STRAYS[static_cast<std::size_t>(random.below(static_cast<int>(STRAYS.size())))]);
  }
  return field;
}

// A float written as a program would write it: fixed, exponent or shortest
// form, at a random precision.
std::string printed_float(Seeded& random) {
  float value = std::bit_cast<float>(random.next() << 8 ^ random.next());
  if (!std::isfinite(value)) value = 1.0f;
  const char* formats[] = {"%.*f", "%.*e", "%.*g", "%.*E"};
  char text[400];
  std::snprintf(text, sizeof text, formats[random.below(4)], random.below(12), static_cast<double>(value));
  return text;
}

TEST(FastPaths, PlainNumbersConvertLikeTheFieldConversion) {
  // Wherever convert_plain_number reads a number, the conversion of the
  // field made of those characters gives the same bits; it reads the plain
  // ones among them.
  Seeded random(10);
  int read = 0;
  for (int round = 0; round < 400000; ++round) {
    const std::string text = (round % 4 == 0 ? printed_float(random) : random_field(random)) + " 9";
    float value = UNTOUCHED;
    const std::size_t length = convert_plain_number(text, value);
    if (length == 0) {
      ASSERT_EQ(bits(value), bits(UNTOUCHED)) << text;
      continue;
    }
    ++read;
    const std::string_view field = std::string_view(text).substr(0, length);
    const SingleConversion conversion = convert_to_single(field);
    ASSERT_EQ(conversion.status, SingleConversion::Status::converted) << field;
    ASSERT_EQ(bits(value), bits(conversion.value)) << field;
  }
  EXPECT_GT(read, 200000);

  // A 19th significant digit that would change the value if it took part:
  // the kept digits round to 1.0f, all of them to the next float up.
  for (const std::string_view text : {"1.000000059604644887 ", "1000000059604644887e-18 "}) {
    float value = UNTOUCHED;
    const std::size_t length = convert_plain_number(text, value);
    if (length != 0) {
      EXPECT_EQ(bits(value), bits(1.0f)) << text;
    }
  }
}

TEST(FastPaths, PlainNumbersWithLongExponentsAndMantissas) {
  // Around every threshold (the exact powers at 10^+-27, the float's range
  // at 10^38 and 10^-45, the bounded exponents at 10^-65, the double's and
  // the extended range), with exponents written in five and more digits,
  // and mantissas of up to 132 characters whose digits beyond the 18th must
  // not count (a tie among the kept ones included): wherever
  // convert_plain_number reads a number it is the field conversion's.
  Seeded random(34);
  static constexpr int THRESHOLDS[] = {-4951, -4932, -324, -308, -66, -65, -64, -63, -46, -45,  -38,
                                       -28,   -27,   27,   28,   37,  38,  39,  308, 309, 4932, 4933};
  int read = 0;
  for (int round = 0; round < 60000; ++round) {
    std::string mantissa;
    const int digits = 1 + random.below(random.below(4) == 0 ? 131 : 19);
    for (int k = 0; k < digits; ++k)
      mantissa += static_cast<char>('0' + (k == 0 ? 1 + random.below(9) : random.below(10)));
    if (random.below(3) == 0) mantissa.insert(static_cast<std::size_t>(random.below(digits + 1)), 1, '.');
    if (random.below(8) == 0) {
      // 1.00000005960464477539... is the midpoint of 1.0f and the next float.
      mantissa = "100000005960464477" + std::string(static_cast<std::size_t>(random.below(100)), '0');
      mantissa += random.below(2) == 0 ? "1" : "";
    }
    const int exponent = THRESHOLDS[random.below(22)] + random.below(7) - 3 - (digits - 1);
    const bool negative = random.below(2) == 0;
    const int exponent_width = 5 + random.below(3);
    const std::string written = std::string(negative ? "-" : "") + mantissa + "e" +
                                (exponent < 0 ? '-' : '+') +
                                zero_padded(exponent < 0 ? -exponent : exponent, exponent_width) + " ";
    const char* text = written.c_str();
    float value = UNTOUCHED;
    const std::size_t length = convert_plain_number(text, value);
    if (length == 0) {
      ASSERT_EQ(bits(value), bits(UNTOUCHED)) << text;
      continue;
    }
    ++read;
    const SingleConversion conversion = convert_to_single(std::string_view(text).substr(0, length));
    ASSERT_EQ(conversion.status, SingleConversion::Status::converted) << text;
    ASSERT_EQ(bits(value), bits(conversion.value)) << text;
  }
  EXPECT_GT(read, 30000);
}

// Holds the text in memory in pieces of piece_size bytes, as a file's
// buffer does: the bytes of a piece are shown only once the reader has
// reached it. Counts the bytes taken several at once.
class PieceInput final : public ByteInput {
 public:
  PieceInput(std::string_view bytes, std::size_t piece_size) : bytes_(bytes), piece_size_(piece_size) {}
  int read_byte() override {
    if (position_ == bytes_.size()) return END;
    return static_cast<unsigned char>(bytes_[position_++]);
  }
  std::string_view buffered_bytes() override {
    const std::size_t piece_end = (position_ / piece_size_ + 1) * piece_size_;
    return bytes_.substr(position_, piece_end - position_);
  }
  void take_buffered(std::size_t count) override {
    position_ += count;
    taken_ += count;
  }
  std::size_t position() const { return position_; }
  std::size_t taken() const { return taken_; }

 private:
  std::string_view bytes_;
  std::size_t piece_size_;
  std::size_t position_ = 0;
  std::size_t taken_ = 0;
};

// Gives the text one byte at a time only: the reader's character path.
class ByteByByteInput final : public ByteInput {
 public:
  explicit ByteByByteInput(std::string_view bytes) : bytes_(bytes) {}
  int read_byte() override {
    if (position_ == bytes_.size()) return END;
    return static_cast<unsigned char>(bytes_[position_++]);
  }
  std::size_t position() const { return position_; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

struct ReadOutcome {
  std::int32_t point_count = -1;
  PointArray t, x;
  int failure_class = 0, code = 0;
};

ReadOutcome read_through(ByteInput& input) {
  ReadOutcome outcome;
  outcome.t.fill(UNTOUCHED);
  outcome.x.fill(UNTOUCHED);
  try {
    outcome.point_count = read_series(input, LineEnding::crlf, "SERIES.DAT", outcome.t, outcome.x);
  } catch (const RunFailure& failure) {
    outcome.failure_class = failure.failure_class();
    outcome.code = failure.code();
  }
  return outcome;
}

// Reads text both ways, taking several bytes at once wherever the reader
// can and one at a time only, and compares every item, the point count, the
// fault and how far each read. Returns the bytes taken several at once
// (and adds the bytes read in all to read, when given).
std::size_t expect_same_read(std::string_view text, std::size_t piece_size, const std::string& what,
                             std::size_t* read = nullptr) {
  PieceInput pieces(text, piece_size);
  ByteByByteInput bytes(text);
  const ReadOutcome fast = read_through(pieces);
  const ReadOutcome reference = read_through(bytes);
  EXPECT_EQ(fast.failure_class, reference.failure_class) << what;
  EXPECT_EQ(fast.code, reference.code) << what;
  EXPECT_EQ(fast.point_count, reference.point_count) << what;
  EXPECT_EQ(pieces.position(), bytes.position()) << what << ": read up to a different byte";
  if (read != nullptr) *read += bytes.position();
  for (int i = 1; i <= MAX_POINTS; ++i) {
    EXPECT_EQ(bits(fast.t(i)), bits(reference.t(i))) << what << ", t " << i;
    EXPECT_EQ(bits(fast.x(i)), bits(reference.x(i))) << what << ", x " << i;
    if (bits(fast.t(i)) != bits(reference.t(i)) || bits(fast.x(i)) != bits(reference.x(i))) break;
  }
  return pieces.taken();
}

TEST(FastPaths, ReadSeriesSeededTexts) {
  // Fields of every kind between every kind of separator (blanks, tabs,
  // commas, line ends, empty lines, lone CR and LF, byte 26, slashes, repeat
  // counts, parentheses, quotes), read through pieces of any size, 512
  // (the file buffer) among them.
  static constexpr std::string_view SEPARATORS[] = {" ", "  ", "\t", ",", " , ", "\r\n", "\r\n\r\n", " \r\n"};
  static constexpr std::string_view RARE[] = {"\r", "\n", "\x1a", "/",     " 3*", " 2* ",
                                              ",,", " (", ")",    " 'a' ", "*"};
  Seeded random(11);
  std::size_t taken = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int fields = 1 + random.below(round < 2500 ? 30 : 1100);
    for (int f = 0; f < fields; ++f) {
      // Long texts mostly of plain numbers, so that they rarely end early.
      const bool long_text = fields > 30;
      text += random.below(long_text ? 40 : 3) == 0 ? random_field(random) : printed_float(random);
      text += random.below(long_text ? 2000 : 60) == 0
                  ? RARE[static_cast<std::size_t>(random.below(11))]
                  : SEPARATORS[static_cast<std::size_t>(random.below(8))];
    }
    if (random.below(3) == 0)
      text.resize(static_cast<std::size_t>(random.below(static_cast<int>(text.size()) + 1)));
    const std::size_t piece = round % 3 == 0 ? 512 : static_cast<std::size_t>(1 + random.below(700));
    taken += expect_same_read(text, piece,
                              "round " + std::to_string(round) + ", pieces of " + std::to_string(piece));
    if (HasFailure()) return;
  }
  EXPECT_GT(taken, 100000u) << "the several-at-once path was hardly taken";
}

TEST(FastPaths, ReadSeriesRepeatCountsAndBlankRuns) {
  // Fields behind repeat counts of every kind (decimal, with leading zeros,
  // zero, beyond the counter, in another base, signed, followed by a blank),
  // between runs of blanks of any length, through pieces of any size.
  static constexpr std::string_view COUNTS[] = {"1*", "2*",     "3*",    "7*",  "00002*", "65536*",
                                                "0*", "65537*", "2#11*", "+2*", "2* ",    "1**"};
  Seeded random(23);
  std::size_t taken = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int fields = 1 + random.below(round < 2500 ? 30 : 700);
    for (int f = 0; f < fields; ++f) {
      if (random.below(3) == 0)
        text += COUNTS[static_cast<std::size_t>(random.below(round % 2 == 0 ? 4 : 12))];
      text += random.below(20) == 0 ? random_field(random) : printed_float(random);
      const int blanks = random.below(4) == 0 ? random.below(40) : 1;
      text += random.below(5) == 0 ? std::string(",") : std::string(static_cast<std::size_t>(blanks), ' ');
      if (random.below(8) == 0) text += "\r\n";
    }
    const std::size_t piece = round % 3 == 0 ? 512 : static_cast<std::size_t>(1 + random.below(700));
    taken += expect_same_read(text, piece,
                              "round " + std::to_string(round) + ", pieces of " + std::to_string(piece));
    if (HasFailure()) return;
  }
  EXPECT_GT(taken, 100000u) << "the several-at-once path was hardly taken";
}

// The reader's longer layouts as units that repeat: runs of blanks, tabs
// and empty lines, a comma between blanks, nulls, parentheses, repeat counts
// in other bases, exponents of five and more digits, fields of 132
// characters (and one beyond), lone CRs and LFs.
std::string long_field(Seeded& random, std::size_t width) {
  std::string field = random.below(2) == 0 ? "-" : "";
  field += static_cast<char>('1' + random.below(9));
  field += '.';
  while (field.size() < width) field += static_cast<char>('0' + random.below(10));
  return field;
}

std::string layout_unit(Seeded& random, int kind) {
  const std::string a = printed_float(random), b = printed_float(random);
  switch (kind) {
    case 0:
      return a + std::string(static_cast<std::size_t>(1 + random.below(700)), ' ') + b + "\r\n";
    case 1:
      return a + std::string(static_cast<std::size_t>(1 + random.below(700)), '\t') + b + "\r\n";
    case 2: {
      std::string lines;
      for (int n = random.below(320); n >= 0; --n) lines += random.below(30) == 0 ? " \r\n" : "\r\n";
      return a + " " + b + lines;
    }
    case 3:
      return a + " , " + b + (random.below(4) == 0 ? " ,, " : " ,\r\n");
    case 4:
      return "(" + a + ") (" + std::string(static_cast<std::size_t>(random.below(3)), ' ') + b + ")" +
             (random.below(6) == 0
                  ? "( " + a + std::string(static_cast<std::size_t>(random.below(600)), ' ') + ")"
                  : "") +
             "\r\n";
    case 5: {
      static constexpr std::string_view COUNTS[] = {"36#1*", "2#11*", "#A*",  "16#a*", "+3#2*",
                                                    "37#1*", "36#*",  "1#1*", "3#3*",  "10#00002*"};
      return std::string(COUNTS[static_cast<std::size_t>(random.below(10))]) + a + " 36#1*" + b + "\r\n";
    }
    case 6: {
      // Exponents of five digits and more, some beyond every range.
      const int exponent = random.below(3) == 0 ? random.below(200) - 100 : random.below(20) - 10;
      const int digits = 5 + random.below(random.below(4) == 0 ? 30 : 2);
      const char letter = "EeDd"[random.below(4)];
      const std::string text = std::string(1, letter) + (exponent < 0 ? '-' : '+') +
                               zero_padded(exponent < 0 ? -exponent : exponent, digits);
      std::string mantissa = a.substr(0, a.find_first_of("eE"));
      if (random.below(10) == 0) mantissa = std::string(1, static_cast<char>('1' + random.below(9)));
      return mantissa + text + " " + b + "\r\n";
    }
    case 7: {
      const std::size_t width = random.below(8) == 0 ? 133 : 132 - static_cast<std::size_t>(random.below(3));
      return long_field(random, width) + " " + long_field(random, 132) + "\r\n";
    }
    default: {
      static constexpr std::string_view ODD[] = {"\r",  "\n", "\r\r\n", "/",    "\x1a",
                                                 "'q'", "*",  "3* ",    "(1 2)"};
      return a + std::string(ODD[static_cast<std::size_t>(random.below(9))]) + b + "\r\n";
    }
  }
}

TEST(FastPaths, ReadSeriesLongerLayouts) {
  // Texts of the longer layouts, mixed and through pieces of any size: the
  // same items, point count, fault and last byte read as the character path.
  Seeded random(32);
  std::size_t taken = 0, bytes = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string text;
    const int kind = random.below(8);
    for (int unit = 0, units = 1 + random.below(60); unit < units; ++unit)
      text += layout_unit(random, random.below(5) == 0 ? random.below(9) : kind);
    const std::size_t piece = round % 2 == 0 ? 512 : static_cast<std::size_t>(1 + random.below(700));
    taken += expect_same_read(
        text, piece, "round " + std::to_string(round) + ", pieces of " + std::to_string(piece), &bytes);
    if (HasFailure()) return;
  }
  EXPECT_GT(taken, bytes * 9 / 10) << "the several-at-once path was hardly taken: " << taken << " of "
                                   << bytes;
}

TEST(FastPaths, ReadSeriesStraddlesAtEveryOffset) {
  // One unit of each layout repeated past a buffer, behind 0 to its length
  // blanks: every byte of the unit comes to lie at the end of a 512-byte
  // piece, the line end's CR and LF cut apart among them.
  Seeded random(33);
  for (int kind = 0; kind < 9; ++kind) {
    const std::string unit =
        layout_unit(random, kind == 0 || kind == 1 || kind == 2 ? 8 : kind).substr(0, 300);
    std::string body;
    while (body.size() < 1100) body += unit;
    for (std::size_t shift = 0; shift <= unit.size(); ++shift) {
      const std::string text = std::string(shift, ' ') + body;
      expect_same_read(text, FILE_BUFFER_SIZE, "unit " + unit + ", shift " + std::to_string(shift));
      if (HasFailure()) return;
    }
  }
  // Runs of blanks, tabs and empty lines across the boundary, ended at every
  // offset.
  for (const std::string_view run : {" ", "\t", "\r\n", " \t", ",", " ,"}) {
    for (std::size_t length = 490; length <= 540; ++length) {
      std::string text = "1.5";
      while (text.size() < length) text += run;
      text += "2.5 (3) 36#1*4 ";
      expect_same_read(text, FILE_BUFFER_SIZE,
                       "run of '" + std::string(run) + "' to " + std::to_string(length));
      if (HasFailure()) return;
    }
  }
}

TEST(FastPaths, ReadSeriesExamples) {
  // The example series and the adversarial ones written in the longer forms
  // (%.18e below 1e-10, repeat counts, the minus rule's exponents) through
  // the file buffer's 512-byte pieces: the same pairs, nearly every field
  // taken several bytes at once.
  for (const char* name :
       {"examples/worst_case_512.dat", "examples/noisy_dip_ties_512.dat", "examples/nine_pairs.dat",
        "tests/adversarial/tiny_dip_e18.dat", "tests/adversarial/tiny_dip_repeat.dat",
        "tests/adversarial/tiny_dip_minus_exp.dat", "tests/adversarial/blank_runs_600.dat",
        "tests/adversarial/tab_runs_600.dat", "tests/adversarial/empty_lines_300.dat",
        "tests/adversarial/exponent_5_digits.dat", "tests/adversarial/tiny_exponent_5.dat",
        "tests/adversarial/digits_132.dat", "tests/adversarial/parentheses.dat",
        "tests/adversarial/parentheses_blanks.dat", "tests/adversarial/comma_blanks.dat",
        "tests/adversarial/base_36_repeat.dat"}) {
    std::FILE* file = std::fopen((std::string(KAV_SOURCE_DIR) + "/" + name).c_str(), "rb");
    ASSERT_NE(file, nullptr) << name;
    std::string text;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
    std::fclose(file);
    const std::size_t taken = expect_same_read(text, FILE_BUFFER_SIZE, name);
    EXPECT_GT(taken, text.size() * 9 / 10) << name;
  }
}

// ---------------------------------------------------------------- formatting

std::string fast_field(float value) {
  char field[REAL_FIELD_CAPACITY];
  return std::string(field, static_cast<std::size_t>(format_real(value, field)));
}

std::string reference_field(float value) {
  const reference::Field field = reference::exact_real_field(value);
  return std::string(field.text, static_cast<std::size_t>(field.length));
}

TEST(FastPaths, FormatRealSeededPatterns) {
  // Random finite bit patterns of either sign, and the 200 patterns around
  // every power of ten (carries into a new exponent and the fixed/exponent
  // boundaries), against the exact expansion.
  Seeded random(4);
  for (int round = 0; round < 300000; ++round) {
    const std::uint32_t pattern = random.next() << 8 ^ random.next();
    const float value = std::bit_cast<float>(pattern);
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(fast_field(value), reference_field(value)) << std::hex << pattern;
  }
  for (int power = -45; power <= 38; ++power) {
    const float near = std::strtof(("1e" + std::to_string(power)).c_str(), nullptr);
    for (int step = -100; step <= 100; ++step) {
      const std::uint32_t pattern = bits(near) + static_cast<std::uint32_t>(step);
      for (std::uint32_t sign : {0u, 0x80000000u}) {
        const float value = std::bit_cast<float>(pattern | sign);
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(fast_field(value), reference_field(value)) << std::hex << (pattern | sign);
      }
    }
  }
}

TEST(FastPaths, FormatRealExactHalves) {
  // Values whose eighth significant digit is a 5 with nothing after it, at
  // every scale where a float holds such a value exactly: k + 0.5 for
  // integers k of seven digits, and those halved and doubled down to the
  // subnormals and up to the largest exponents.
  Seeded random(5);
  for (int round = 0; round < 2000; ++round) {
    float value = static_cast<float>(1000000 + random.below(8388608 - 1000000)) + 0.5f;
    while (value > 1e-44f) {
      ASSERT_EQ(fast_field(value), reference_field(value)) << value;
      ASSERT_EQ(fast_field(-value), reference_field(-value)) << value;
      value *= 0.5f;
    }
    value = static_cast<float>(1000000 + random.below(8388608 - 1000000)) + 0.5f;
    while (std::isfinite(value)) {
      ASSERT_EQ(fast_field(value), reference_field(value)) << value;
      value *= 2.0f;
    }
  }
}

// -------------------------------------------------------- adversarial series

TEST(FastPaths, AdversarialSeriesResampleAndLevelSetsAsTheReference) {
  // The series of tests/adversarial that the analysis completes (ties in
  // time, equal and oscillating levels, tiny values): their resampling from
  // the ordered series and their level sets from the smoothed grid, each held
  // to the reference procedure; then the same grids with the times and levels
  // shifted onto few values, so that ties and equal levels multiply.
  const char* const names[] = {"all_t_one_float", "two_t_interleaved", "ties_of_16_shuffled",
                               "all_x_one_float", "zig_zag",           "ringing",
                               "tiny_dip_e18",    "tiny_dip_repeat",   "tiny_dip_minus_exp"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const Series series = read_series(std::string(KAV_SOURCE_DIR) + "/tests/adversarial/" + name + ".dat");
    const int n = static_cast<int>(series.t().size());
    ASSERT_EQ(n, MAX_POINTS);
    PointArray t, x;
    for (int i = 1; i <= n; ++i) {
      t(i) = series.t()[static_cast<std::size_t>(i - 1)];
      x(i) = series.x()[static_cast<std::size_t>(i - 1)];
    }
    sort_by_time(t, x, n, scratch().sort);
    expect_same_resampling(t, x, n, n, "as read");
    if (HasFatalFailure()) return;
    PointArray grid_y, grid_s;
    resample_uniform(t, x, n, n, grid_y, grid_s);
    std::int32_t passes = 0;
    float snr = 0.0f;
    smooth_series(grid_s, n, passes, snr, scratch().smoothing);
    expect_same_level_sets(grid_y, grid_s, n, find_minimum(grid_y, grid_s, n), "as smoothed");
    if (HasFatalFailure()) return;

    // Times on a coarse step: runs of equal times; values rounded to a
    // coarse step: many equal levels.
    PointArray coarse_t = t, coarse_s = grid_s;
    for (int i = 1; i <= n; ++i) {
      coarse_t(i) = std::floor(t(i) * 64.0f / (t(n) - t(1) + 1e-30f)) / 64.0f;
      coarse_s(i) = std::round(grid_s(i) * 8.0f / (std::fabs(grid_s(1)) + 1e-30f)) / 8.0f;
    }
    std::sort(coarse_t.data(), coarse_t.data() + n);
    expect_same_resampling(coarse_t, x, n, n, "coarse times");
    if (HasFatalFailure()) return;
    expect_same_level_sets(grid_y, coarse_s, n, find_minimum(grid_y, coarse_s, n), "coarse levels");
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace kav
