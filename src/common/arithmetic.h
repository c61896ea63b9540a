// SPDX-License-Identifier: MIT
// The arithmetic model of the analysis.
//
// Every stored real is a single-precision float. Every expression is written
// with long double operands, so that it is evaluated in x87 extended
// precision (64-bit significand, to nearest) in the order it is written, and
// it is rounded to single precision once, by store_single, when its result is
// stored. Later expressions use the rounded value.
//
// Faults end the run at the operation that meets them: an invalid operation
// (0/0, a not-a-number result, an integer conversion out of range), a
// division of a nonzero value by zero, an overflow (a value that would exceed
// the largest float when stored), a square root of a negative number and a
// logarithm of a non-positive one. Underflow passes silently. So no infinity
// or not-a-number ever reaches a stored value.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "common/capacity.h"
#include "common/checks.h"
#include "common/platform.h"
#include "common/run_failure.h"

namespace kav {

using extended = long double;

// Every figure the program prints depends on the 64-bit significand of
// extended and the 53-bit one of double, which common/platform.h checks: with
// a 53-bit long double (as on hosts without x87) every rounding of an
// expression would differ, and so would the last digits of the results.

// Rounds an extended value to the nearest float (ties to even) when it is
// stored. 3.4028235677973366E+38 and above round to infinity: that is the
// overflow fault.
inline float store_single(extended value) {
  if (std::isnan(value)) report_arithmetic_fault(FAULT_INDEFINITE);
  const float stored = static_cast<float>(value);
  if (std::isinf(stored)) report_arithmetic_fault(FAULT_OVERFLOW);
  return stored;
}

// Rounds to the nearest float a value that cannot lie beyond the float range
// nor be not-a-number: a mean of finite floats, for instance, lies between
// them. No fault can arise, so none is looked for; builds with checks still
// check the claim.
inline float store_single_in_range(extended value) {
  const float stored = static_cast<float>(value);
  KAV_CHECK(std::isfinite(stored));
  return stored;
}

// numerator / denominator in extended precision. A nonzero value divided by
// zero is the division fault; 0/0 is an invalid operation.
inline extended divide(extended numerator, extended denominator) {
  if (denominator == 0.0L) {
    if (numerator == 0.0L || std::isnan(numerator)) report_arithmetic_fault(FAULT_INDEFINITE);
    report_arithmetic_fault(FAULT_DIVIDE_BY_ZERO);
  }
  return numerator / denominator;
}

// The square root of a float, correctly rounded to single precision.
inline float square_root(float x) {
  if (x < 0.0f) report_arithmetic_fault(FAULT_SQRT_NEGATIVE);
  return std::sqrt(x);
}

// The natural logarithm of a float, rounded to single precision.
inline float natural_log(float x) {
  if (!(x > 0.0f)) report_arithmetic_fault(FAULT_LN_NON_POSITIVE);
  return static_cast<float>(std::log(static_cast<extended>(x)));
}

// A float squared by the power rule: the product is exact in extended
// precision and rounded once when stored.
inline float square(float x) {
  return store_single(static_cast<extended>(x) * x);
}

// Conversion to a 32-bit integer, truncating toward zero.
inline std::int32_t truncate_to_int32(extended x) {
  if (std::isnan(x) || x <= -2147483649.0L || x >= 2147483648.0L) {
    report_arithmetic_fault(FAULT_INDEFINITE);
  }
  return static_cast<std::int32_t>(x);
}

// One step of the running mean: m <- m - (m - v(k)) / k, with m stored after
// every step. A mean formed this way is not a sum divided by n: its last bits
// differ, and the analysis depends on them. With k >= 1 the new m is m (1 -
// 1/k) + v(k) / k, which lies between the finite m and v(k) up to a rounding
// far below a float's, so storing it cannot fault.
inline float running_mean_step(float mean, float value, int k) {
  return store_single_in_range(static_cast<extended>(mean) - (static_cast<extended>(mean) - value) / k);
}

// The float that an extended expression of a few operations on floats
// stores, found from a double evaluation of the same expression: true, with
// that float in out, when it can be told from the estimate; false when the
// caller must evaluate the expression in extended precision.
//
// size bounds the magnitudes the evaluation meets (size >= |estimate|), and
// both the estimate and the extended value lie within 2^-50 size of the true
// value: a double evaluation of a few operations on floats meets this
// easily, as each operation adds at most 2^-53 of its result's size. The
// extended value then lies within margin = 2^-48 size of the estimate (2^-49
// apart, with room to spare for the 2^-53 |estimate| that forming each end
// of the interval may round by). Rounding to nearest never decreases, so
// when both ends of [estimate - margin, estimate + margin] round to one
// float, the extended value rounds to it too. Two cases are left to the
// extended way: an estimate within margin of a midpoint between two floats
// (the ends round apart), and a float that is not finite, where the extended
// evaluation meets the overflow fault (or, at the largest float, may not:
// only it can tell).
//
// For instance estimate 1 + 2^-24 (the midpoint of 1 and its next float) with
// size 1 gives false; 1 + 2^-24 + 2^-47 gives true and 1 + 2^-23.
inline bool float_from_estimate(double estimate, double size, float& out) {
  const double margin = size * 0x1p-48;
  const float low = static_cast<float>(estimate - margin);
  out = static_cast<float>(estimate + margin);
  return low == out && std::isfinite(out);
}

// float_from_estimate for the steps of a running mean's chain. out is the
// estimate itself rounded, which lies between the two ends and so equals
// both when they agree: a value that waits only for the estimate, not for
// the margin, so that the chain waits for one rounding a step while the
// check runs beside it and feeds only the branch. The ends are compared bit
// for bit: -0 and +0 (ends on both sides of zero, closer to it than the
// smallest float) tell no sign, and only the extended way can.
inline bool float_from_chain_estimate(double estimate, double size, float& out) {
  const double margin = size * 0x1p-48;
  out = static_cast<float>(estimate);
  const float low = static_cast<float>(estimate - margin);
  const float high = static_cast<float>(estimate + margin);
  return std::bit_cast<std::uint32_t>(low) == std::bit_cast<std::uint32_t>(high) && std::isfinite(high);
}

// The step evaluated as the model writes it, out of line: the faster path
// below calls it only when its estimate is too close to call, and the mean
// stays in a register meanwhile.
[[gnu::noinline, gnu::cold]] inline float running_mean_step_out_of_line(float mean, float value, int k) {
  return running_mean_step(mean, value, k);
}

// 1/k in double precision for the counts of a series' running means (at most
// MAX_POINTS), so that a step needs no division at all.
struct Reciprocals {
  double of[MAX_POINTS + 1] = {};
  constexpr Reciprocals() {
    for (int k = 1; k <= MAX_POINTS; ++k) of[k] = 1.0 / k;
  }
};
inline constexpr Reciprocals RECIPROCALS{};

inline double reciprocal_of(int k) {
  KAV_CHECK(k >= 1 && k <= MAX_POINTS);
  return RECIPROCALS.of[k];
}

// running_mean_step, found faster. Over a whole array every step waits for
// the one before, and the extended division is the slowest link of that
// chain. Here the step m - (m - v) / k is formed in double precision as
// m (1 - 1/k) + v / k, with 1/k from a table (k counts at most MAX_POINTS
// values): only a product and a sum wait for the step before. The estimate
// lies within 2^-51 (|m| + |v|) of the true step, the extended one within
// 2^-62 (|m| + |v|), and the step lies between m and v: size =
// 2 (|m| + |v|) serves float_from_estimate. Near a midpoint between two floats,
// mostly where the step is exactly one (as the mean of two floats can be),
// the extended way decides.
//
// For instance m = 1, v = 2, k = 3: the estimate is 1.3333333333333333 and
// the margin 2.1e-14; the nearest floats are 1.33333325 and 1.33333337,
// their midpoint 1.33333331 lies 2e-8 away, so the step is 1.33333337, as
// m - (m - v) / 3 in extended precision gives.
inline float running_mean_step_fast(float mean, float value, int k) {
  const double m = static_cast<double>(mean);
  const double v = static_cast<double>(value);
  const double reciprocal = reciprocal_of(k);
  const double estimate = m * (1.0 - reciprocal) + v * reciprocal;
  float rounded;
  if (float_from_chain_estimate(estimate, 2.0 * (std::fabs(m) + std::fabs(v)), rounded)) [[likely]]
    return rounded;
  return running_mean_step_out_of_line(mean, value, k);
}

// running_mean_step_fast for a value v that the model forms in extended
// precision from floats and never stores (the difference of two extrema, the
// product of two deviations), so that only an estimate of it is at hand:
// value, a double within 2^-52 value_size of the exact v, with |value| <=
// value_size, and v's extended form within 2^-60 value_size of it (a few
// extended operations on terms no larger than value_size). The proof of
// running_mean_step_fast then holds with |v| replaced by value_size: the
// estimate of the step lies within 2^-51 (|m| + value_size) + 2^-52
// value_size / k <= 2^-50 (|m| + value_size) of the exact step, the
// extended one far closer, and both within 2^-50 size for size = 2 (|m| +
// value_size), which bounds the step's magnitude too. exact() evaluates the
// step as the model writes it, when the estimate is too close to call, and
// when size is zero: a mean of -0 (a store's underflow) with a value of zero
// gives a zero whose sign follows the operations the model writes, not
// those of the estimate (the gap's step -0 - ((y2 - y1) + -0) / k is -0, the
// estimate -0 (1 - 1/k) + (y1 - y2) / k is +0). With size above zero, an
// estimate of zero has ends of both signs and is handed on too; so every
// zero comes from the extended way.
//
// For instance m = 0, v = y1 - y2 with y1 = 1 and y2 = 2^-30, k = 1: value =
// 1 - 2^-30 is exact, and the float nearest to it, 1, is the step.
template <class ExactStep>
inline float running_mean_step_estimated(float mean, double value, double value_size, int k,
                                         ExactStep&& exact) {
  const double m = static_cast<double>(mean);
  const double reciprocal = reciprocal_of(k);
  const double estimate = m * (1.0 - reciprocal) + value * reciprocal;
  const double size = 2.0 * (std::fabs(m) + value_size);
  float rounded;
  if (size > 0.0 && float_from_chain_estimate(estimate, size, rounded)) [[likely]]
    return rounded;
  return exact();
}

}  // namespace kav
