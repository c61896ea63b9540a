// SPDX-License-Identifier: MIT
// The decimal exponent of a power of two, in integer arithmetic.
#pragma once

namespace kav {

// floor(b log10 2), the exponent of the largest power of ten not above 2^b:
// b x 78913 / 2^18, where 78913 / 2^18 lies just below log10 2, rounded
// toward minus infinity by the arithmetic shift. Exact for
// -FLOOR_LOG10_POW2_EXACT_LIMIT <= b <= FLOOR_LOG10_POW2_EXACT_LIMIT (checked
// against exact powers by the unit tests); the first wrong value is at 1651.
inline constexpr int FLOOR_LOG10_POW2_EXACT_LIMIT = 1650;

constexpr int floor_log10_pow2(int b) {
  return (b * 78913) >> 18;
}

// The exponents b with 2^b <= |value| < 2^(b + 1) of the nonzero floats:
// from the smallest subnormal, 2^-149, to the largest binade, 2^127.
inline constexpr int MIN_FLOAT_BINARY_EXPONENT = -149;
inline constexpr int MAX_FLOAT_BINARY_EXPONENT = 127;

}  // namespace kav
