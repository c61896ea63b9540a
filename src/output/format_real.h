// SPDX-License-Identifier: MIT
// Rendering of a single-precision value in a free-format output field.
//
// The value is rounded to seven significant digits on its exact decimal
// expansion; an exact half rounds away from zero. The digits come from
// integer arithmetic on the value's bits, exact for every float (the
// kav_format_sweep tool checks all of them against the C library's
// expansion). A rounded magnitude of at
// least 1 and below 100000000 is written in fixed form (17 characters, seven
// digits after the point), every other in exponent form (14 characters):
//
//   1.0        ->  "        1.0000000"
//   123.456    ->  "      123.4560000"   (held as 123.456001281738)
//   12345678.0 ->  " 12345680.0000000"
//   0.5        ->  " 5.000000E-001"
//   -0.001     ->  "-1.000000E-003"
//   0.0, -0.0  ->  "         .0000000"
//   1048576.5  ->  "  1048577.0000000"   (a tie, away from zero)
#pragma once

namespace kav {

inline constexpr int FIXED_FIELD_LENGTH = 17;
inline constexpr int EXPONENT_FIELD_LENGTH = 14;
inline constexpr int REAL_FIELD_CAPACITY = FIXED_FIELD_LENGTH;

// Writes the field of a finite value into field (room for 17 characters) and
// returns its length, 17 or 14.
int format_real(float value, char* field);

}  // namespace kav
