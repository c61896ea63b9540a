// SPDX-License-Identifier: MIT
// The machine the numbers are computed for: x86-64 (CMakeLists.txt refuses
// any other processor). Every figure of a report depends on these, and a
// port that loses one fails here, at build time, not in the last digits:
//   - long double is x87 extended precision with a 64-bit significand: every
//     expression is evaluated in it (common/arithmetic.h), and the reader's
//     single-operation conversion holds 10^27 and 18-digit integers exactly
//     in it (series/decimal_conversion.cpp);
//   - float and double are IEEE binary32 and binary64: the faster paths bound
//     the error of double evaluations by 2^-53 an operation;
//   - the SSE control register (MXCSR) and the x87 control word set the
//     rounding the arithmetic assumes (common/floating_point_mode.h), and the
//     three-point means have SSE2 and AVX2 forms (series/smooth_series.cpp);
//   - unsigned __int128 gives the exact digits of a float beyond 2^64 and
//     below 10^-9 (output/format_real.cpp);
//   - bytes are little-endian: the digits of a number are formed eight at a
//     time in one 64-bit word, the first in its lowest byte.
#pragma once

#include <bit>
#include <cfloat>
#include <limits>

#if !defined(__x86_64__)
#error "KAV computes its numbers in x87 extended precision with SSE paths: it builds for x86-64 only"
#endif
#ifndef __SIZEOF_INT128__
#error "KAV needs unsigned __int128 for the exact digits of values beyond 2^64 and below 10^-9"
#endif

namespace kav {

static_assert(std::numeric_limits<long double>::digits == 64 && LDBL_MANT_DIG == 64,
              "the analysis needs long double with a 64-bit significand (x87 extended precision)");
static_assert(std::numeric_limits<double>::digits == 53 && std::numeric_limits<double>::is_iec559,
              "the faster paths need IEEE double precision");
static_assert(std::numeric_limits<float>::digits == 24 && std::numeric_limits<float>::is_iec559,
              "every stored real is an IEEE single-precision float");
static_assert(std::endian::native == std::endian::little, "digits are formed in little-endian words");

// Unsigned 128-bit integers, for exact products and quotients of a float's
// significand with powers of five and ten.
__extension__ typedef unsigned __int128 uint128;
static_assert(sizeof(uint128) == 16 && static_cast<uint128>(-1) >> 127 == 1,
              "a 128-bit unsigned integer type is needed");

}  // namespace kav
