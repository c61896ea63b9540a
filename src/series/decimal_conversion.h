// SPDX-License-Identifier: MIT
// Conversion of one value field of the series file into a single-precision
// value.
//
// A field is a number when it is an optional sign, a mantissa of decimal
// digits with at most one decimal point, and optionally an exponent: one of
// the letters E, e, D, d, an optional sign and at least one digit. A minus
// sign that is not the first character and comes before any exponent letter
// starts the exponent itself, as if an E stood in front of it: "1.5-3" is
// 1.5E-3 and "2-4" is 2E-4. A plus sign has no such meaning ("1.5+3" is not a
// number). A mantissa without any digit reads as zero ("." "-" "E5" "--5").
//
// The value is computed in three roundings, each to nearest with ties to even:
//   1. only the first MAX_SIGNIFICANT_DIGITS significant digits of the
//      mantissa count (leading zeros do not); later digits only shift the
//      decimal exponent. These digits and the exponent form an exact decimal
//      value, which is rounded to the nearest long double (64-bit
//      significand);
//   2. that is rounded to double; a magnitude beyond the double range, or
//      above the largest float 3.4028234663852886E+38 (compared in double),
//      is out of range;
//   3. the double is rounded to float; values below the smallest normal
//      float become subnormals or zero without complaint.
// A zero result is always +0.
//
// Worked example: "-0012.3456789012345678901D-3" keeps the 18 digits
// 123456789012345678 with decimal exponent -19 (16 kept digits after the
// point, then D-3), so its value is -0.0123456789012345678, stored as the
// float -0.012345679 (bit pattern 0xbc4a4588).
//
// The roundings through long double and double are deliberate: they are how
// the program has always read its series, and they differ from a direct
// rounding to float on rare inputs. "1.0000000596046447753906251" lies just
// above the midpoint between 1.0f and the next float, but its kept digits
// round to exactly that midpoint in double, and the tie goes to 1.0f.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kav {

// Significant digits of a mantissa that take part in its value.
inline constexpr int MAX_SIGNIFICANT_DIGITS = 18;

// The decimal exponent is held at this magnitude while its digits are read:
// any exponent beyond it already gives zero or an overflow, whatever the
// digits of the mantissa.
inline constexpr std::int64_t EXPONENT_SATURATION = 99999;

// The largest float, as a double; larger magnitudes are out of range.
inline constexpr double LARGEST_SINGLE = 3.4028234663852886E+38;

// A field as an exact decimal: (-1)^negative * digits * 10^exponent, with
// digits the kept significant digits as a decimal integer. No digits means
// zero.
struct DecimalNumber {
  bool negative = false;
  char digits[MAX_SIGNIFICANT_DIGITS] = {};  // '1'..'9' first, then '0'..'9'
  int digit_count = 0;                       // 0 <= digit_count <= MAX_SIGNIFICANT_DIGITS
  std::int64_t exponent = 0;                 // |exponent| <= EXPONENT_SATURATION

  std::string_view digit_text() const { return {digits, static_cast<std::size_t>(digit_count)}; }
};

// Reads the field into number. Returns false when the field is not a number.
bool parse_decimal_field(std::string_view field, DecimalNumber& number);

// The extended-precision value nearest to the decimal digits * 10^exponent
// (see nearest_extended): an infinity beyond the range, a subnormal or zero
// below it.
long double nearest_long_double(const DecimalNumber& number);

namespace detail {
// The common case of nearest_long_double, by one rounded product or quotient:
// when the power of ten is exact in extended precision (|exponent| <= 27),
// stores the value and returns true; returns false otherwise.
bool nearest_by_exact_power(const DecimalNumber& number, long double& value);
}  // namespace detail

struct SingleConversion {
  enum class Status { converted, not_a_number, out_of_range };
  Status status = Status::not_a_number;
  float value = 0.0f;  // meaningful only when converted
};

// The field as a float, by the three roundings above.
SingleConversion convert_to_single(std::string_view field);

// The common fields in one pass: reads a number from the front of text and
// returns its length, up to the first character that cannot continue it,
// with value set exactly as convert_to_single sets it for those characters.
// Only a plain number is read: a sign, digits with at most one point, and
// optionally an exponent (a letter and a sign, or the minus rule's minus
// alone) with any number of digits, the value within the float range.
// Beyond the exact powers of ten (a decimal exponent of the kept digits
// outside +-27) the value is found between two bounds, and the rare decimal
// too close to a boundary of the float for them to tell returns 0; below
// 10^-65 every kept mantissa gives zero, above 10^38 every one is out of
// range.
// For anything else (faults included) it returns 0 and leaves value alone,
// and convert_to_single decides.
//
// Example: "12.5E-3 7" gives 7 and 0.0125f; "1.5-3 7" gives 5 and 0.0015f.
std::size_t convert_plain_number(std::string_view text, float& value);

}  // namespace kav
