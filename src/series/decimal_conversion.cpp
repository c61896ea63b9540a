// SPDX-License-Identifier: MIT
#include "series/decimal_conversion.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/platform.h"

#include "series/nearest_extended.h"

namespace kav {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_exponent_letter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

std::int64_t saturated(std::int64_t exponent) {
  if (exponent > EXPONENT_SATURATION) return EXPONENT_SATURATION;
  if (exponent < -EXPONENT_SATURATION) return -EXPONENT_SATURATION;
  return exponent;
}

}  // namespace

// 10^n for n = 0..27, each exact in extended precision: 10^27 = 2^27 * 5^27
// and 5^27 < 2^64 fits the 64-bit significand (common/platform.h).
constexpr int EXACT_POWER_LIMIT = 27;
struct PowersOfTen {
  long double value[EXACT_POWER_LIMIT + 1];
  constexpr PowersOfTen() : value{} {
    value[0] = 1.0L;
    for (int n = 1; n <= EXACT_POWER_LIMIT; ++n) value[n] = value[n - 1] * 10.0L;
  }
};
constexpr PowersOfTen POWERS_OF_TEN;

namespace {

// digits x 10^n, |n| <= EXACT_POWER_LIMIT, in one operation: at most 18
// digits are an integer below 2^60, exact in extended precision, and so is
// the power of ten; the one product or quotient of two exact values is
// rounded once, to nearest, which is the nearest extended value of the
// decimal.
long double exact_decimal(std::uint64_t digits, int n) {
  const long double mantissa = static_cast<long double>(digits);
  return n >= 0 ? mantissa * POWERS_OF_TEN.value[n] : mantissa / POWERS_OF_TEN.value[-n];
}

// Roundings 2 and 3 of a magnitude, then the sign.
SingleConversion single_from_magnitude(long double extended_magnitude, bool negative) {
  const double double_magnitude = static_cast<double>(extended_magnitude);
  // Also false for an infinity, a magnitude beyond the double range.
  if (!(double_magnitude <= LARGEST_SINGLE)) return {SingleConversion::Status::out_of_range, 0.0f};
  const float magnitude = static_cast<float>(double_magnitude);
  if (magnitude == 0.0f) return {SingleConversion::Status::converted, 0.0f};  // never -0
  return {SingleConversion::Status::converted, negative ? -magnitude : magnitude};
}

// Decimal exponents that single_between_bounds takes: below -BOUNDED_LOW
// even 18 nines give less than half the smallest float (zero), above
// BOUNDED_HIGH even one digit exceeds the largest float; between them the
// power of ten is a product of at most three exact powers.
constexpr int BOUNDED_LOW = 65;
constexpr int BOUNDED_HIGH = 38;
static_assert(BOUNDED_LOW <= 3 * EXACT_POWER_LIMIT && BOUNDED_HIGH <= 3 * EXACT_POWER_LIMIT);

// digits x 10^n (digits < 10^18 nonzero, |n| beyond the exact powers) as
// convert_to_single gives it, without the exact decimal: true with the
// conversion set when two bounds of the decimal tell it, false when the
// caller must convert it exactly.
//
// 10^|n| is formed from at most three exact powers in at most two rounded
// products, then digits multiplied or divided by it in one more: three
// roundings to extended precision, each within 2^-64 of its result, leave
// estimate within 4 * 2^-64 |estimate| of the decimal. So the decimal lies
// between low = estimate - 2^-60 |estimate| and high = estimate + 2^-60
// |estimate| (forming each end rounds by at most 2^-64 |estimate| more). The
// three roundings of the conversion (to extended, to double, to float) and
// the range check never decrease with the value; an extended value is its own
// nearest extended value. When low and high convert alike, the decimal, lying
// between them, converts to the same; they differ only when a boundary of
// the float (or the range) lies within 2^-60 of the decimal, and then the
// exact way decides.
//
// For instance "1.234567890123456789e-11" keeps digits 123456789012345678
// with n = -28: 10^28 = 10^27 * 10^1, the quotient 1.23456789012345678e-11
// and both bounds give the float 1.2345679e-11.
bool single_between_bounds(std::uint64_t digits, int n, bool negative, SingleConversion& conversion) {
  if (n < -BOUNDED_LOW || n > BOUNDED_HIGH) return false;
  int remaining = n < 0 ? -n : n;
  long double power = 1.0L;
  while (remaining > EXACT_POWER_LIMIT) {
    power *= POWERS_OF_TEN.value[EXACT_POWER_LIMIT];
    remaining -= EXACT_POWER_LIMIT;
  }
  power *= POWERS_OF_TEN.value[remaining];
  const long double mantissa = static_cast<long double>(digits);
  const long double estimate = n >= 0 ? mantissa * power : mantissa / power;
  const long double spread = estimate * 0x1p-60L;
  const SingleConversion low = single_from_magnitude(estimate - spread, negative);
  const SingleConversion high = single_from_magnitude(estimate + spread, negative);
  if (low.status != high.status ||
      std::bit_cast<std::uint32_t>(low.value) != std::bit_cast<std::uint32_t>(high.value))
    return false;
  conversion = low;
  return true;
}

// Whether the eight characters at text are all decimal digits: adding 0x46
// to a byte carries into its top bit from ':' up, and subtracting 0x30
// borrows into it below '0'.
bool eight_digits_at(const char* text) {
  std::uint64_t word;
  std::memcpy(&word, text, sizeof word);
  return (((word + 0x4646464646464646u) | (word - 0x3030303030303030u)) & 0x8080808080808080u) == 0;
}

// The value of eight decimal digits (the first, the most significant, in the
// lowest byte of a little-endian word): pairs, then quadruples, then all eight combined, each step
// one multiplication that weighs the higher part and one shift.
std::uint64_t eight_digit_value(const char* text) {
  std::uint64_t word;
  std::memcpy(&word, text, sizeof word);
  word = ((word & 0x0f0f0f0f0f0f0f0fu) * (10 * 256 + 1)) >> 8;
  word = ((word & 0x00ff00ff00ff00ffu) * (100 * 65536 + 1)) >> 16;
  return ((word & 0x0000ffff0000ffffu) * (10000ull * 4294967296ull + 1)) >> 32;
}

}  // namespace

namespace detail {

bool nearest_by_exact_power(const DecimalNumber& number, long double& value) {
  if (number.exponent < -EXACT_POWER_LIMIT || number.exponent > EXACT_POWER_LIMIT) return false;
  std::uint64_t digits = 0;
  for (int k = 0; k < number.digit_count; ++k)
    digits = digits * 10 + static_cast<unsigned>(number.digits[k] - '0');
  value = exact_decimal(digits, static_cast<int>(number.exponent));
  return true;
}

}  // namespace detail

long double nearest_long_double(const DecimalNumber& number) {
  // The common case in one operation.
  if (long double value; detail::nearest_by_exact_power(number, value)) return value;
  if (number.digit_count == 0) return 0.0L;
  std::uint64_t digits = 0;
  for (int k = 0; k < number.digit_count; ++k)
    digits = digits * 10 + static_cast<unsigned>(number.digits[k] - '0');
  // Exactly, with integers; an overflow gives infinity and an underflow a
  // subnormal or zero, which the later steps handle.
  return nearest_extended(digits, number.exponent);
}

bool parse_decimal_field(std::string_view field, DecimalNumber& number) {
  number = DecimalNumber{};
  std::size_t position = 0;
  const std::size_t length = field.size();

  // Sign.
  if (position < length && (field[position] == '+' || field[position] == '-')) {
    number.negative = field[position] == '-';
    ++position;
  }

  // Mantissa. The value is digits * 10^shift: a kept digit after the point
  // lowers the shift, a dropped digit before the point raises it.
  std::int64_t shift = 0;
  bool seen_point = false;
  for (; position < length; ++position) {
    const char c = field[position];
    if (c == '.' && !seen_point) {
      seen_point = true;
    } else if (!is_digit(c)) {
      break;
    } else if (c == '0' && number.digit_count == 0) {
      if (seen_point) --shift;  // a leading zero only places the point
    } else if (number.digit_count < MAX_SIGNIFICANT_DIGITS) {
      number.digits[number.digit_count++] = c;
      if (seen_point) --shift;
    } else if (!seen_point) {
      ++shift;  // a dropped digit before the point still counts a power of ten
    }
  }

  // Exponent: a letter with an optional sign, or a minus sign standing for
  // "E-" (a minus here is never the first character, and no exponent letter
  // came before it).
  std::int64_t exponent = 0;
  if (position < length) {
    bool exponent_negative = false;
    if (is_exponent_letter(field[position])) {
      ++position;
      if (position < length && (field[position] == '+' || field[position] == '-')) {
        exponent_negative = field[position] == '-';
        ++position;
      }
    } else if (field[position] == '-') {
      exponent_negative = true;
      ++position;
    } else {
      return false;
    }
    if (position == length || !is_digit(field[position])) return false;
    for (; position < length && is_digit(field[position]); ++position) {
      exponent = saturated(exponent * 10 + (field[position] - '0'));
    }
    if (position != length) return false;
    if (exponent_negative) exponent = -exponent;
  }

  number.exponent = number.digit_count == 0 ? 0 : saturated(shift + exponent);
  return true;
}

SingleConversion convert_to_single(std::string_view field) {
  DecimalNumber number;
  if (!parse_decimal_field(field, number)) return {SingleConversion::Status::not_a_number, 0.0f};
  if (number.digit_count == 0) return {SingleConversion::Status::converted, 0.0f};

  // The sign is applied last: every rounding is to nearest and so symmetric.
  return single_from_magnitude(nearest_long_double(number), number.negative);
}

std::size_t convert_plain_number(std::string_view text, float& value) {
  const std::size_t length = text.size();
  std::size_t position = 0;
  bool negative = false;
  if (position < length && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }

  // The mantissa, as parse_decimal_field reads it: leading zeros only place
  // the point; the significant digits are those of the integer part, then
  // those of the fraction, gathered into an integer as they are read.
  auto digit_at = [&text](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(text[at])) - '0';
  };
  std::uint64_t digits = 0;
  auto read_digits = [&] {
    const std::size_t first = position;
    // A long run eight digits at a time, then the rest one at a time.
    while (length - position >= 8 && eight_digits_at(text.data() + position)) {
      digits = digits * 100000000 + eight_digit_value(text.data() + position);
      position += 8;
    }
    for (unsigned digit; position < length && (digit = digit_at(position)) <= 9; ++position) {
      digits = digits * 10 + digit;
    }
    return static_cast<int>(position - first);
  };
  while (position < length && text[position] == '0') ++position;
  const std::size_t integer_begin = position;
  const int integer_digits = read_digits();
  std::size_t fraction_begin = position;
  int leading_fraction_zeros = 0;
  int fraction_digits = 0;
  if (position < length && text[position] == '.') {
    ++position;
    if (integer_digits == 0) {
      for (; position < length && text[position] == '0'; ++position) ++leading_fraction_zeros;
    }
    fraction_begin = position;
    fraction_digits = read_digits();
  }
  const int digit_count = integer_digits + fraction_digits;
  int shift = -leading_fraction_zeros - fraction_digits;
  if (digit_count > MAX_SIGNIFICANT_DIGITS) {
    // Only the first MAX_SIGNIFICANT_DIGITS take part. A digit dropped
    // before the point still counts a power of ten; one after it does not.
    // Nineteen digits are still exact in the integer, and the first
    // eighteen are a tenth of it; more are gathered again.
    const int kept_integer =
        integer_digits < MAX_SIGNIFICANT_DIGITS ? integer_digits : MAX_SIGNIFICANT_DIGITS;
    const int kept_fraction = MAX_SIGNIFICANT_DIGITS - kept_integer;
    shift = (integer_digits - kept_integer) - leading_fraction_zeros - kept_fraction;
    if (digit_count == MAX_SIGNIFICANT_DIGITS + 1) {
      digits /= 10;
    } else {
      digits = 0;
      for (int k = 0; k < kept_integer; ++k)
        digits = digits * 10 + digit_at(integer_begin + static_cast<std::size_t>(k));
      for (int k = 0; k < kept_fraction; ++k)
        digits = digits * 10 + digit_at(fraction_begin + static_cast<std::size_t>(k));
    }
  }

  // The exponent, if a letter introduces it, or a minus sign standing for
  // "E-" (after the mantissa it is never the first character: a leading
  // sign has been read as the sign).
  int exponent = 0;  // held at EXPONENT_SATURATION, as parse_decimal_field holds it
  const bool letter = position < length && is_exponent_letter(text[position]);
  if (letter || (position < length && text[position] == '-')) {
    bool exponent_negative = !letter;
    ++position;
    if (letter && position < length && (text[position] == '+' || text[position] == '-')) {
      exponent_negative = text[position] == '-';
      ++position;
    }
    const std::size_t first_digit = position;
    for (; position < length && is_digit(text[position]); ++position) {
      exponent = exponent * 10 + (text[position] - '0');
      if (exponent > EXPONENT_SATURATION) exponent = EXPONENT_SATURATION;
    }
    if (position == first_digit) return 0;
    if (exponent_negative) exponent = -exponent;
  }
  if (position == 0) return 0;

  if (digit_count == 0) {
    value = 0.0f;
    return position;
  }
  const int decimal_exponent = shift + exponent;
  // Beyond the bounded exponents the value is known without its digits:
  // zero below, out of range above (left to convert_to_single to refuse).
  if (decimal_exponent < -BOUNDED_LOW) {
    value = 0.0f;
    return position;
  }
  if (decimal_exponent > BOUNDED_HIGH) return 0;
  SingleConversion conversion;
  if (decimal_exponent >= -EXACT_POWER_LIMIT && decimal_exponent <= EXACT_POWER_LIMIT) {
    conversion = single_from_magnitude(exact_decimal(digits, decimal_exponent), negative);
  } else if (!single_between_bounds(digits, decimal_exponent, negative, conversion)) {
    return 0;
  }
  if (conversion.status != SingleConversion::Status::converted) return 0;
  value = conversion.value;
  return position;
}

}  // namespace kav
