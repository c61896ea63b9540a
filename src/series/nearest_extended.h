// SPDX-License-Identifier: MIT
// The extended-precision value nearest to a decimal, digits x 10^exponent,
// found with integers alone, whatever the exponent: no library parser, so
// that nothing but the text decides the value (strtold would follow the C
// locale and leave the rounding to the library).
//
// The value is rounded to nearest with ties to even, to a 64-bit
// significand with the extended format's gradual underflow: an infinity
// beyond the largest finite value (from half a unit past it on), a
// subnormal or zero below the smallest normal value. Exact: the decimal is
// held as a wide integer, 10^|exponent| as another, and the significand is
// read off (exponent >= 0) or divided out bit by bit (exponent < 0), with
// the first bit beyond it and whether any bit beyond that is set.
//
// Example: nearest_extended(1, -1), a tenth, has the significand
// 0xcccccccccccccccd x 2^-67: the bits of 0.1 run on as ...cccc, and the
// guard bit after the last kept c rounds it up.
#pragma once

#include <cstdint>

namespace kav {

// digits >= 1 and below 10^19 (so that it fits 64 bits), any exponent.
long double nearest_extended(std::uint64_t digits, std::int64_t exponent);

}  // namespace kav
