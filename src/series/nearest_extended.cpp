// SPDX-License-Identifier: MIT
#include "series/nearest_extended.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

namespace kav {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381,
              "the x87 extended format: 64-bit significand, normal values from 2^-16382");

constexpr int SIGNIFICAND_BITS = 64;
// The weight of the lowest bit of the smallest subnormal: 2^-16445.
constexpr int LOWEST_BIT = -16445;

// Exponents beyond which the value is known without the digits: from
// 10^4933 on even one digit exceeds the largest extended value, about
// 1.19e4932; below 10^-4971 even 19 nines give less than 10^-4952, under
// half the smallest subnormal (2^-16446, about 1.8e-4951), which rounds to
// zero.
constexpr std::int64_t OVERFLOW_EXPONENT = 4933;
constexpr std::int64_t UNDERFLOW_EXPONENT = -4971;

// A non-negative integer of up to CAPACITY 32-bit limbs, lowest first.
// 10^4971 < 2^16514 and the shifted numerator stays below twice the
// denominator, so 540 limbs (17,280 bits) hold every value formed here.
class WideInteger {
 public:
  static constexpr std::size_t CAPACITY = 540;

  explicit WideInteger(std::uint64_t value) {
    limbs_[0] = static_cast<std::uint32_t>(value);
    limbs_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = limbs_[1] != 0 ? 2 : limbs_[0] != 0 ? 1 : 0;
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t product = static_cast<std::uint64_t>(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void multiply_by_power_of_ten(std::int64_t n) {
    constexpr std::uint32_t POWERS[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    for (; n >= 9; n -= 9) multiply(1000000000u);
    if (n > 0) multiply(POWERS[n]);
  }

  void shift_left(int bits) {
    const std::size_t limbs = static_cast<std::size_t>(bits) / 32;
    const int rest = bits % 32;
    if (size_ == 0) return;
    if (rest != 0) {
      limbs_[size_] = 0;
      for (std::size_t i = size_; i > 0; --i) limbs_[i] = limbs_[i] << rest | limbs_[i - 1] >> (32 - rest);
      limbs_[0] <<= rest;
      if (limbs_[size_] != 0) ++size_;
    }
    if (limbs != 0) {
      for (std::size_t i = size_; i > 0; --i) limbs_[i - 1 + limbs] = limbs_[i - 1];
      for (std::size_t i = 0; i < limbs; ++i) limbs_[i] = 0;
      size_ += limbs;
    }
  }

  int bit_length() const {
    if (size_ == 0) return 0;
    return static_cast<int>(32 * (size_ - 1) + std::bit_width(limbs_[size_ - 1]));
  }

  bool bit(int k) const { return (limbs_[static_cast<std::size_t>(k) / 32] >> (k % 32) & 1u) != 0; }

  // Whether any of the bits below k is set.
  bool any_bit_below(int k) const {
    const std::size_t whole = static_cast<std::size_t>(k) / 32;
    for (std::size_t i = 0; i < whole; ++i)
      if (limbs_[i] != 0) return true;
    const int rest = k % 32;
    return rest != 0 && (limbs_[whole] & ((1u << rest) - 1)) != 0;
  }

  // The 64 bits from bit low up (bit_length() - low >= 64).
  std::uint64_t sixty_four_bits_from(int low) const {
    std::uint64_t bits = 0;
    for (int k = low + SIGNIFICAND_BITS - 1; k >= low; --k) bits = bits << 1 | (bit(k) ? 1u : 0u);
    return bits;
  }

  // The value, when it has at most 64 bits (the limbs above size_ are 0).
  std::uint64_t low_bits() const { return static_cast<std::uint64_t>(limbs_[1]) << 32 | limbs_[0]; }

  bool is_zero() const { return size_ == 0; }

  bool at_least(const WideInteger& other) const {
    if (size_ != other.size_) return size_ > other.size_;
    for (std::size_t i = size_; i > 0; --i)
      if (limbs_[i - 1] != other.limbs_[i - 1]) return limbs_[i - 1] > other.limbs_[i - 1];
    return true;
  }

  // this -= other, where this >= other.
  void subtract(const WideInteger& other) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t taken = static_cast<std::uint64_t>(i < other.size_ ? other.limbs_[i] : 0) + borrow;
      borrow = limbs_[i] < taken ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(limbs_[i] + (borrow << 32) - taken);
    }
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

 private:
  std::uint32_t limbs_[CAPACITY + 1] = {};
  std::size_t size_ = 0;
};

// significand x 2^scale rounded once more from a guard bit and a sticky
// bit, to nearest with ties to even; scale places the significand's lowest
// bit, and the product is a value of the format (ldexpl then only places
// it, or gives the infinity of an overflow).
long double rounded(std::uint64_t significand, int scale, bool guard, bool sticky) {
  if (guard && (sticky || (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {
      // 2^64: the next binade.
      significand = std::uint64_t{1} << 63;
      ++scale;
    }
  }
  return std::ldexp(static_cast<long double>(significand), scale);
}

}  // namespace

// Exponent >= 0: the decimal is the integer N = digits x 10^exponent. Its
// top 64 bits are the significand, the next bit the guard and the rest the
// sticky bit; as N >= 1 no subnormal arises, and a significand whose scale
// puts it above the largest value overflows in ldexp to the infinity, which
// is the nearest value of the format then (N rounded to 64 bits lies at
// 2^16384 or above, and so N at least half a unit beyond the largest).
//
// Exponent < 0: the decimal is digits / D with D = 10^-exponent. The
// numerator or the denominator is shifted so that their bit lengths agree
// and then once more where the numerator is the smaller, which puts the
// quotient q = numerator / denominator in [1, 2): the decimal lies in
// [2^-z, 2^(1-z)) for z the net shift. Long division then gives q's bits one
// at a time, each the comparison of the remainder with the denominator and
// a subtraction, the remainder doubled for the next: as many as the format
// holds at that weight (64, fewer for a subnormal, down to the bit of
// 2^-16445), then the guard bit, and the sticky bit is a remainder other
// than zero. Every step is exact integer arithmetic, so the rounding is
// exact.
long double nearest_extended(std::uint64_t digits, std::int64_t exponent) {
  if (exponent >= OVERFLOW_EXPONENT) return std::numeric_limits<long double>::infinity();
  if (exponent < UNDERFLOW_EXPONENT) return 0.0L;
  if (exponent >= 0) {
    WideInteger integer(digits);
    integer.multiply_by_power_of_ten(exponent);
    const int length = integer.bit_length();
    if (length <= SIGNIFICAND_BITS) return static_cast<long double>(integer.low_bits());
    const int low = length - SIGNIFICAND_BITS;
    return rounded(integer.sixty_four_bits_from(low), low, integer.bit(low - 1),
                   integer.any_bit_below(low - 1));
  }

  WideInteger remainder(digits);
  WideInteger denominator(1);
  denominator.multiply_by_power_of_ten(-exponent);
  int shift = denominator.bit_length() - remainder.bit_length();  // net shift of the numerator
  if (shift > 0) {
    remainder.shift_left(shift);
  } else if (shift < 0) {
    denominator.shift_left(-shift);
  }
  if (!remainder.at_least(denominator)) {
    remainder.shift_left(1);
    ++shift;
  }
  // The quotient's top bit weighs 2^-shift.
  const int top_weight = -shift;
  // The bits the format holds from that weight down: 64 from the smallest
  // normal value's binade (2^-16382) up, fewer below it.
  const int bits = std::min(SIGNIFICAND_BITS, top_weight - LOWEST_BIT + 1);
  if (bits < 0) return 0.0L;  // below half the smallest subnormal
  std::uint64_t significand = 0;
  for (int k = 0; k < bits; ++k) {
    const bool one = remainder.at_least(denominator);
    if (one) remainder.subtract(denominator);
    significand = significand << 1 | (one ? 1u : 0u);
    remainder.shift_left(1);
  }
  const bool guard = remainder.at_least(denominator);
  if (guard) remainder.subtract(denominator);
  return rounded(significand, top_weight - bits + 1, guard, !remainder.is_zero());
}

}  // namespace kav
