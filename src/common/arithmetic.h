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

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/checks.h"
#include "common/run_failure.h"

namespace kav {

using extended = long double;

// Every figure the program prints depends on this: with a 53-bit long double
// (as on hosts without x87) every rounding of an expression differs, and so
// do the last digits of the results.
static_assert(std::numeric_limits<extended>::digits == 64,
              "the analysis needs long double with a 64-bit significand (x87 extended precision)");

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

}  // namespace kav
