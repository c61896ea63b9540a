// SPDX-License-Identifier: MIT
// Extended values stored as floats where a hostile series could take them
// beyond the float range (a difference of two values near 3.4e38): converting
// such a value to float is undefined, so it is first held to the largest
// float of its sign. Only the assessment uses it; the analysis itself treats
// an overflow as the fault it is.
#pragma once

#include <algorithm>
#include <limits>

namespace kav {

inline float saturated_float(long double value) {
  constexpr long double largest = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(value, -largest, largest));
}

// Whether a value can be stored as a float without saturating.
inline bool fits_float(long double value) {
  constexpr long double largest = std::numeric_limits<float>::max();
  return value >= -largest && value <= largest;
}

}  // namespace kav
