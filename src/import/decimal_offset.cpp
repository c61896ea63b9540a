// SPDX-License-Identifier: MIT
#include "import/decimal_offset.h"

#include <cmath>

#include "common/capacity.h"

namespace kav::import {

namespace {

// A decimal exactly: (-1)^negative * digits * 10^exponent, digits without
// leading zeros ("" for zero).
struct ExactDecimal {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};

// Exponents beyond this are far outside the single-precision range.
constexpr long EXPONENT_LIMIT = 400;

// For "-12.50e3" the digits are "1250"; two decimals make the exponent -2, and e3 raises it to 1,
// so the value is -1250 * 10^1.
std::optional<ExactDecimal> exact_of(std::string_view text) {
  ExactDecimal number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
  bool after_point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    // A leading zero is not stored, yet after the point it still lowers the exponent: "0.05"
    // becomes digits "5" with exponent -2.
    if (!(number.digits.empty() && c == '0')) number.digits += c;
    if (after_point) --number.exponent;
  }
  if (i < text.size()) {
    ++i;  // the exponent letter
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long exponent = 0;
    for (; i < text.size(); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      // Tested inside the loop, so a long run of exponent digits stops before it can overflow the
      // long.
      if (exponent > EXPONENT_LIMIT) return std::nullopt;
    }
    number.exponent += negative ? -exponent : exponent;
  }
  // The decimals count too, so the sum is tested again. This bounds the zeros that aligned() and
  // plain_text() add later.
  if (number.exponent > EXPONENT_LIMIT || number.exponent < -EXPONENT_LIMIT) return std::nullopt;
  return number;
}

// The digits of `number` with `exponent` as the exponent (exponent <= number.exponent).
std::string aligned(const ExactDecimal& number, long exponent) {
  // A larger `exponent` would make the difference negative and the cast a huge length. Digits "5"
  // with exponent 0, aligned to -2, become "500".
  return number.digits + std::string(static_cast<std::size_t>(number.exponent - exponent), '0');
}

// Once leading zeros are skipped, the longer string is the larger number, and strings of equal
// length order as text just as they do as numbers. A string of zeros counts as empty, so it equals
// "".
int compare_magnitudes(const std::string& a, const std::string& b) {
  const std::size_t start_a = a.find_first_not_of('0'), start_b = b.find_first_not_of('0');
  const std::string_view sa = start_a == std::string::npos ? "" : std::string_view(a).substr(start_a);
  const std::string_view sb = start_b == std::string::npos ? "" : std::string_view(b).substr(start_b);
  if (sa.size() != sb.size()) return sa.size() < sb.size() ? -1 : 1;
  return sa.compare(sb) < 0 ? -1 : sa.compare(sb) > 0 ? 1 : 0;
}

// a + b or a − b on aligned digit strings, magnitudes only (a >= b for −).
std::string add_digits(const std::string& a, const std::string& b) {
  std::string sum;
  int carry = 0;
  // The carry keeps the loop going past the longer string: "99" + "1" gives "100".
  for (std::size_t k = 0; k < std::max(a.size(), b.size()) || carry; ++k) {
    const int da = k < a.size() ? a[a.size() - 1 - k] - '0' : 0;
    const int db = k < b.size() ? b[b.size() - 1 - k] - '0' : 0;
    const int d = da + db + carry;
    sum.insert(sum.begin(), static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  return sum;
}
std::string subtract_digits(const std::string& a, const std::string& b) {
  std::string difference;
  int borrow = 0;
  // A borrow left after the first digit of a is dropped, which is why a must not be smaller than
  // b.
  for (std::size_t k = 0; k < a.size(); ++k) {
    int d = (a[a.size() - 1 - k] - '0') - (k < b.size() ? b[b.size() - 1 - k] - '0' : 0) - borrow;
    borrow = d < 0;
    if (d < 0) d += 10;
    difference.insert(difference.begin(), static_cast<char>('0' + d));
  }
  return difference;
}

// digits * 10^exponent as a plain decimal.
std::string plain_text(bool negative, std::string digits, long exponent) {
  const std::size_t start = digits.find_first_not_of('0');
  // Zero is returned before the sign is looked at, so "-0" is never written.
  if (start == std::string::npos) return "0";
  digits.erase(0, start);
  std::string text;
  if (exponent >= 0) {
    text = digits + std::string(static_cast<std::size_t>(exponent), '0');
  } else {
    const auto fraction = static_cast<std::size_t>(-exponent);
    // Leaves at least one digit before the point: "5" with exponent -2 becomes "005", then "0.05".
    if (digits.size() <= fraction) digits.insert(0, fraction - digits.size() + 1, '0');
    text = digits.substr(0, digits.size() - fraction) + "." + digits.substr(digits.size() - fraction);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return negative ? "-" + text : text;
}

}  // namespace

std::optional<std::string> subtract_decimal(std::string_view value, std::string_view offset) {
  const std::optional<ExactDecimal> a = exact_of(value), b = exact_of(offset);
  if (!a || !b) return std::nullopt;
  // With the smaller exponent both numbers are whole multiples of one unit. "1700000142.25" and
  // "1700000000" share -2, and their digits differ by 14225, which is written "142.25".
  const long exponent = std::min(a->exponent, b->exponent);
  const std::string da = aligned(*a, exponent), db = aligned(*b, exponent);
  // a − b = a + (−b).
  const bool b_negative = !b->negative;
  std::string text;
  // Equal signs of a and −b mean the magnitudes add: 3 − (−2) is 5. Otherwise the smaller
  // magnitude is taken from the larger, whose sign the result keeps: 1 − 3 is -2.
  if (a->negative == b_negative) {
    text = plain_text(a->negative, add_digits(da, db), exponent);
  } else if (compare_magnitudes(da, db) >= 0) {
    text = plain_text(a->negative,
                      subtract_digits(da, std::string(da.size() - std::min(da.size(), db.size()), '0') + db),
                      exponent);
  } else {
    text = plain_text(b_negative,
                      subtract_digits(db, std::string(db.size() - std::min(da.size(), db.size()), '0') + da),
                      exponent);
  }
  // The sign and the point count towards the length. A longer result is refused rather than
  // rounded.
  if (text.size() > static_cast<std::size_t>(VALUE_FIELD_CAPACITY)) return std::nullopt;
  return text;
}

std::optional<std::string> add_multiple_decimal(std::string_view start, std::string_view increment,
                                                std::uint32_t n) {
  const std::optional<ExactDecimal> step = exact_of(increment);
  if (!step) return std::nullopt;
  std::string product;
  std::uint64_t carry = 0;
  for (std::size_t k = step->digits.size(); k > 0; --k) {
    const std::uint64_t value = static_cast<std::uint64_t>(step->digits[k - 1] - '0') * n + carry;
    product.insert(product.begin(), static_cast<char>('0' + value % 10));
    carry = value / 10;
  }
  for (; carry > 0; carry /= 10) product.insert(product.begin(), static_cast<char>('0' + carry % 10));
  // start + n × increment = start − (−n × increment).
  return subtract_decimal(start,
                          plain_text(!step->negative, product.empty() ? "0" : product, step->exponent));
}

std::string automatic_offset(std::string_view first_t, long double range) {
  const std::optional<ExactDecimal> first = exact_of(first_t);
  if (!first || first->digits.empty()) return "0";
  // k digits: 10^k is the power of ten just above the range.
  long k = 0;
  // The comparison includes equality, so a range of exactly 100 gives k = 3, as 299 does. A range
  // below 1 gives k = 0, and the offset is then the whole integer part.
  for (long double power = 1.0L; power <= range && k < EXPONENT_LIMIT; power *= 10.0L) ++k;
  // The integer part of the first t, its last k digits zeroed.
  const long integer_digits = static_cast<long>(first->digits.size()) + first->exponent;
  // Also covers a first t below 1, where integer_digits is zero or negative, so the substr and the
  // zeroing loop below stay within the digits. For "1700000142.25" it is 12 − 2 = 10.
  if (integer_digits <= k) return "0";
  std::string digits = first->exponent >= 0
                           ? aligned(*first, 0)
                           : first->digits.substr(0, static_cast<std::size_t>(integer_digits));
  for (long i = 0; i < k; ++i) digits[digits.size() - 1 - static_cast<std::size_t>(i)] = '0';
  return plain_text(first->negative, digits, 0);
}

}  // namespace kav::import
