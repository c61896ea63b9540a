// SPDX-License-Identifier: MIT
// The free-format field of a float made from its exact decimal expansion, a
// way independent of format_real: the C library prints every digit of the
// value widened to double ("%.120e" holds all the digits a float can have),
// the eighth significant digit rounds by hand, halves away from zero, and the
// form rules lay the field out. The unit tables sample it and hold the known
// results of the analysis to its digits; the exhaustive sweep
// (tools/format_sweep.cpp) checks every finite float against it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kav::reference {

constexpr int FIXED = 17;
constexpr int EXPONENT = 14;

struct Field {
  char text[FIXED];
  int length;
};

// The first seven significant digits of a positive finite float, rounded on
// its exact decimal expansion with halves away from zero: the value rounds to
// 0.d1d2...d7 x 10^exponent. Returns the exponent.
inline int exact_seven_digits(float magnitude, char (&digits)[7]) {
  char expansion[160];
  std::snprintf(expansion, sizeof expansion, "%.120e", static_cast<double>(magnitude));
  // expansion: d.ddd...de[+-]xx; the value is 0.d1d2... x 10^(xx + 1).
  digits[0] = expansion[0];
  std::memcpy(digits + 1, expansion + 2, 6);
  int exponent = std::atoi(std::strchr(expansion, 'e') + 1) + 1;
  if (expansion[8] >= '5') {
    int i = 6;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      ++exponent;
    }
  }
  return exponent;
}

// The fields of +magnitude and -magnitude, for the bit pattern of a
// non-negative finite float.
inline void exact_real_fields(std::uint32_t magnitude_bits, Field& positive, Field& negative) {
  float magnitude;
  std::memcpy(&magnitude, &magnitude_bits, sizeof magnitude);
  if (magnitude == 0.0f) {
    for (Field* field : {&positive, &negative}) {
      std::memcpy(field->text, "         .0000000", FIXED);
      field->length = FIXED;
    }
    return;
  }
  char digits[7];
  const int exponent = exact_seven_digits(magnitude, digits);
  for (int sign = 0; sign < 2; ++sign) {
    Field& field = sign == 0 ? positive : negative;
    char body[32];
    int length = 0;
    if (exponent >= 1 && exponent <= 8) {
      if (sign == 1) body[length++] = '-';
      for (int i = 0; i < exponent; ++i) body[length++] = i < 7 ? digits[i] : '0';
      body[length++] = '.';
      for (int i = exponent; i < exponent + 7; ++i) body[length++] = i < 7 ? digits[i] : '0';
      std::memset(field.text, ' ', static_cast<std::size_t>(FIXED - length));
      std::memcpy(field.text + FIXED - length, body, static_cast<std::size_t>(length));
      field.length = FIXED;
    } else {
      std::snprintf(body, sizeof body, "%c%c.%.6sE%c%03d", sign == 1 ? '-' : ' ', digits[0], digits + 1,
                    exponent - 1 < 0 ? '-' : '+', std::abs(exponent - 1));
      std::memcpy(field.text, body, EXPONENT);
      field.length = EXPONENT;
    }
  }
}

// The field of any finite float.
inline Field exact_real_field(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Field positive, negative;
  exact_real_fields(bits & 0x7fffffffu, positive, negative);
  return (bits & 0x80000000u) != 0 ? negative : positive;
}

}  // namespace kav::reference
