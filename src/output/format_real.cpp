// SPDX-License-Identifier: MIT
#include "output/format_real.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/platform.h"
#include "output/decimal_exponent.h"

namespace kav {
namespace {

// 5^k for k = 0..52 and 10^j for j = 0..31, exact: the scalings that bring
// every finite float to eight digits before the point.
constexpr int MAX_FIVE_POWER = 52;
constexpr int MAX_TEN_POWER = 31;
constexpr int MAX_NARROW_FIVE_POWER = 17;  // 5^17 < 2^40
constexpr auto POWERS_OF_FIVE = [] {
  std::array<uint128, MAX_FIVE_POWER + 1> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k <= MAX_FIVE_POWER; ++k) powers[k] = powers[k - 1] * 5;
  return powers;
}();
constexpr auto NARROW_POWERS_OF_FIVE = [] {
  std::array<std::uint64_t, MAX_NARROW_FIVE_POWER + 1> powers{};
  for (std::size_t k = 0; k <= MAX_NARROW_FIVE_POWER; ++k)
    powers[k] = static_cast<std::uint64_t>(POWERS_OF_FIVE[k]);
  return powers;
}();
constexpr auto POWERS_OF_TEN = [] {
  std::array<uint128, MAX_TEN_POWER + 1> powers{};
  powers[0] = 1;
  for (std::size_t j = 1; j <= MAX_TEN_POWER; ++j) powers[j] = powers[j - 1] * 10;
  return powers;
}();

// The sign and three digits of every exponent that the exponent form shows:
// -045 (the smallest subnormal, 1.401298E-045) to +039 (below 10^39).
constexpr int MIN_SHOWN_EXPONENT = -45;
constexpr int MAX_SHOWN_EXPONENT = 39;
constexpr auto EXPONENT_TEXTS = [] {
  std::array<std::array<char, 4>, MAX_SHOWN_EXPONENT - MIN_SHOWN_EXPONENT + 1> texts{};
  for (int shown = MIN_SHOWN_EXPONENT; shown <= MAX_SHOWN_EXPONENT; ++shown) {
    const int magnitude = shown < 0 ? -shown : shown;
    texts[static_cast<std::size_t>(shown - MIN_SHOWN_EXPONENT)] = {
        shown < 0 ? '-' : '+', static_cast<char>('0' + magnitude / 100),
        static_cast<char>('0' + magnitude / 10 % 10), static_cast<char>('0' + magnitude % 10)};
  }
  return texts;
}();

// floor(m x 2^q x 10^k) for a positive value m x 2^q, m < 2^24, whose result
// is below 10^9, when k < 0 or 5^k needs more than 64 bits: values of nine
// digits or more, or below 10^-9. (format_real scales the others itself.)
std::uint64_t wide_scaled_floor(std::uint32_t m, int q, int k) {
  if (k < 0) {
    // The value is an integer (q >= 4 for any value of nine digits or more).
    return static_cast<std::uint64_t>((uint128{m} << q) / POWERS_OF_TEN[static_cast<std::size_t>(-k)]);
  }
  // m x 5^k as two 128-bit partial products (5^k < 2^121), divided by
  // 2^shift.
  const int shift = -q - k;
  const uint128 five = POWERS_OF_FIVE[static_cast<std::size_t>(k)];
  const uint128 high = uint128{m} * static_cast<std::uint64_t>(five >> 64);
  const uint128 low = uint128{m} * static_cast<std::uint64_t>(five);
  if (shift >= 64) return static_cast<std::uint64_t>((high + (low >> 64)) >> (shift - 64));
  // Below 64 the whole product is under 2^93, since the result is under 2^30.
  const uint128 product = (high << 64) + low;
  return static_cast<std::uint64_t>(shift >= 0 ? product >> shift : product << -shift);
}

// The digits are formed in little-endian words (common/platform.h).
std::uint64_t load_word(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

void store_word(char* bytes, std::uint64_t word) {
  std::memcpy(bytes, &word, sizeof word);
}

// The eight decimal digits of n < 10^8 as characters in one word, the first
// digit in the lowest byte: the number is split into two halves of four
// digits, each half into two of two and each of those into two digits, every
// split done on all parts at once by a multiplication that divides (x 10486
// / 2^20 is x / 100 for x < 10^4, x 103 / 2^10 is x / 10 for x < 100).
std::uint64_t eight_digit_characters(std::uint32_t n) {
  std::uint64_t parts = n / 10000 | std::uint64_t{n % 10000} << 32;
  const std::uint64_t hundreds = (parts * 10486 >> 20) & 0x0000007f0000007fu;
  parts = hundreds | (parts - hundreds * 100) << 16;
  const std::uint64_t tens = (parts * 103 >> 10) & 0x000f000f000f000fu;
  parts = tens | (parts - tens * 10) << 8;
  return parts | load_word("00000000");
}

// The field of a value of decimal exponent e or e + 1 (magnitude = 0.d1d2...
// x 10^e) whose first eight digits, as an integer, are eight: below 10^8, or
// below 10^9 when the exponent is e + 1.
int write_field(std::uint64_t eight, int e, bool negative, char* field) {
  if (eight >= 100000000u) {
    eight /= 10;
    ++e;
  }

  // Round on the eighth digit: the first seven digits of eight + 5, then a
  // '0', as characters packed in the order they are written (d1 in the
  // lowest byte). From 99999995 on the rounding carries into a new digit:
  // 1000000 x 10.
  std::uint64_t digits;
  const std::uint64_t rounded = eight + 5;
  if (rounded >= 100000000u) {
    digits = load_word("10000000");
    ++e;
  } else {
    // The eight digits of rounded, the last one (the eighth, in the highest
    // byte) replaced by a '0'.
    digits = (eight_digit_characters(static_cast<std::uint32_t>(rounded)) & 0x00ffffffffffffffu) |
             std::uint64_t{'0'} << 56;
  }

  if (e >= 1 && e <= 8) {
    // Fixed form, right-aligned in 17 characters: a blank, the first e
    // digits right-aligned in 8 places, the point, and the next seven digits
    // (zeros beyond the seventh significant one). The digits after the point
    // come from the digit word stored e places before them, over zeros; the
    // places before the point are then written whole: the digit word moved
    // up by 8 - e places, blank below (a blank's bits are set in every digit).
    store_word(field + 9, load_word(".0000000"));
    store_word(field + 10 - e, digits);
    store_word(field + 1, digits << (64 - 8 * e) | load_word("        "));
    field[0] = ' ';
    field[9] = '.';
    if (negative) field[8 - e] = '-';
    return FIXED_FIELD_LENGTH;
  }

  // Exponent form: [sign or blank] d.ddddddE[+-]xxx with exponent e - 1.
  field[0] = negative ? '-' : ' ';
  field[1] = static_cast<char>(digits);
  field[2] = '.';
  store_word(field + 3, digits >> 8);
  field[9] = 'E';
  std::memcpy(field + 10, EXPONENT_TEXTS[static_cast<std::size_t>(e - 1 - MIN_SHOWN_EXPONENT)].data(), 4);
  return EXPONENT_FIELD_LENGTH;
}

// The scaling of the normal floats of one exponent field whose first eight
// digits come from a 64-bit product: floor(m x 2^q x 10^k) with k = 8 - e is
// m x multiplier >> right_shift, where multiplier = 5^k x 2^left and
// right_shift = -q - k - left, left = max(0, q + k). Both forms are exact:
// with right_shift > 0, m x 5^k < 2^24 x 5^17 < 2^64 and the shift floors as
// the division by 2^(-q - k) does; with left > 0 the product is the result
// itself, below 10^9. A multiplier of 0 marks the fields kept to the general
// path: the zero and subnormal field, and the values of nine digits or more
// or below 10^-9 (k outside 0..17).
struct NarrowScaling {
  std::uint64_t multiplier = 0;
  std::int32_t right_shift = 0;
  std::int32_t e = 0;
};

constexpr NarrowScaling narrow_scaling(int exponent_field) {
  NarrowScaling scaling;
  if (exponent_field == 0 || exponent_field == 255) return scaling;
  const int q = exponent_field - 150;
  const int e = floor_log10_pow2(exponent_field - 127) + 1;
  const int k = 8 - e;
  if (k < 0 || k > MAX_NARROW_FIVE_POWER) return scaling;
  const int shift = -q - k;
  scaling.multiplier = NARROW_POWERS_OF_FIVE[static_cast<std::size_t>(k)] << (shift < 0 ? -shift : 0);
  scaling.right_shift = shift < 0 ? 0 : shift;
  scaling.e = e;
  return scaling;
}

constexpr auto NARROW_SCALINGS = [] {
  std::array<NarrowScaling, 256> scalings{};
  for (int field = 0; field < 256; ++field) scalings[static_cast<std::size_t>(field)] = narrow_scaling(field);
  return scalings;
}();

// The scalings of the normal floats of 1e-19 to 1e-9 (k = 18..27, where 5^k
// still fits in 64 bits): floor(m x 5^k / 2^right_shift) from one 128-bit
// product, m x 5^k < 2^24 x 2^63, exact; right_shift = -q - k is positive, as
// m x 5^k is far above the result's 2^30.
constexpr int MAX_SMALL_FIVE_POWER = 27;
constexpr NarrowScaling small_scaling(int exponent_field) {
  NarrowScaling scaling;
  if (exponent_field == 0 || exponent_field == 255) return scaling;
  const int q = exponent_field - 150;
  const int e = floor_log10_pow2(exponent_field - 127) + 1;
  const int k = 8 - e;
  if (k <= MAX_NARROW_FIVE_POWER || k > MAX_SMALL_FIVE_POWER) return scaling;
  scaling.multiplier = static_cast<std::uint64_t>(POWERS_OF_FIVE[static_cast<std::size_t>(k)]);
  scaling.right_shift = -q - k;
  scaling.e = e;
  return scaling;
}

constexpr auto SMALL_SCALINGS = [] {
  std::array<NarrowScaling, 256> scalings{};
  for (int field = 0; field < 256; ++field) scalings[static_cast<std::size_t>(field)] = small_scaling(field);
  return scalings;
}();

static_assert([] {
  for (const NarrowScaling& scaling : SMALL_SCALINGS)
    if (scaling.multiplier != 0 && (scaling.right_shift <= 0 || scaling.right_shift >= 128)) return false;
  return POWERS_OF_FIVE[MAX_SMALL_FIVE_POWER] >> 63 == 0;
}());

// The products of the table stay within 64 bits for every significand.
static_assert([] {
  for (const NarrowScaling& scaling : NARROW_SCALINGS)
    if (scaling.multiplier > UINT64_MAX / 0xffffffu || scaling.right_shift > 63) return false;
  return true;
}());

// The values that the table leaves to the general computation: zeros,
// subnormals, and those that need the wide scaling (from the second table
// down to 1e-19); kept apart, so that the
// common values are formatted without a call.
[[gnu::noinline]] int write_general_field(std::uint32_t magnitude_bits, bool negative, char* field) {
  if (magnitude_bits == 0) {
    std::memcpy(field, "         .0000000", FIXED_FIELD_LENGTH);
    return FIXED_FIELD_LENGTH;
  }

  const std::uint32_t exponent_field = magnitude_bits >> 23;
  const NarrowScaling& small = SMALL_SCALINGS[exponent_field];
  if (small.multiplier != 0) {
    const uint128 product = uint128{(magnitude_bits & 0x7fffffu) | 0x800000u} * small.multiplier;
    return write_field(static_cast<std::uint64_t>(product >> small.right_shift), small.e, negative, field);
  }

  // The exact value m x 2^q.
  const std::uint32_t m = exponent_field == 0 ? magnitude_bits : (magnitude_bits & 0x7fffffu) | 0x800000u;
  const int q = exponent_field == 0 ? -149 : static_cast<int>(exponent_field) - 150;

  // 2^b <= value < 2^(b + 1), and 10^(e - 1) <= 2^b with e = floor(b log10 2)
  // + 1. The value lies below 10^(e + 1), so e is its decimal exponent or one
  // below it, and floor(value x 10^(8 - e)) gives its first eight digits.
  const int b = q + static_cast<int>(std::bit_width(m)) - 1;
  static_assert(MIN_FLOAT_BINARY_EXPONENT >= -FLOOR_LOG10_POW2_EXACT_LIMIT &&
                    MAX_FLOAT_BINARY_EXPONENT <= FLOOR_LOG10_POW2_EXACT_LIMIT,
                "floor_log10_pow2 must be exact for every float exponent");
  const int e = floor_log10_pow2(b) + 1;
  // The tables cover every k of 0..27 (no subnormal has one), so k < 0 or
  // k > 27 here.
  return write_field(wide_scaled_floor(m, q, 8 - e), e, negative, field);
}

}  // namespace

int format_real(float value, char* field) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude_bits = bits & 0x7fffffffu;
  const bool negative = bits != magnitude_bits;
  // Most values are normal floats of 1e-9 to 1e8: their eight digits from
  // the table of their exponent field (the general path computes the same
  // scaling; the format sweep holds both to the exact expansion).
  const NarrowScaling& scaling = NARROW_SCALINGS[magnitude_bits >> 23];
  if (scaling.multiplier == 0) return write_general_field(magnitude_bits, negative, field);
  const std::uint64_t m = (magnitude_bits & 0x7fffffu) | 0x800000u;
  return write_field(m * scaling.multiplier >> scaling.right_shift, scaling.e, negative, field);
}

}  // namespace kav
