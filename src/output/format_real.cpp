#include "output/format_real.h"

#include <charconv>
#include <cstring>

namespace kav {
namespace {

// The value's seven leading decimal digits, rounded half away from zero on
// the eighth, and its decimal exponent e: magnitude = 0.d1d2...d7 x 10^e.
struct RoundedDigits {
  char digits[7];
  int exponent;
};

RoundedDigits round_to_seven_digits(float magnitude) {
  // Sixteen significant digits of the value widened exactly to double decide
  // the eighth digit exactly: a float never has a decimal tail that would
  // change it beyond the sixteenth digit.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                                    std::chars_format::scientific, 15);
  // text: d.ddddddddddddddde[+-]XX
  RoundedDigits rounded{};
  char eight[8];
  eight[0] = text[0];
  std::memcpy(eight + 1, text + 2, 7);
  const char* exponent_text = text + 18;  // after "d." and 15 digits and 'e'
  int scientific_exponent = 0;
  std::from_chars(exponent_text[0] == '+' ? exponent_text + 1 : exponent_text, result.ptr,
                  scientific_exponent);
  rounded.exponent = scientific_exponent + 1;

  std::memcpy(rounded.digits, eight, 7);
  if (eight[7] >= '5') {
    int i = 6;
    while (i >= 0 && rounded.digits[i] == '9') {
      rounded.digits[i] = '0';
      --i;
    }
    if (i >= 0) {
      ++rounded.digits[i];
    } else {
      // A carry out of the first digit: 9999999.5 becomes 1000000 x 10.
      rounded.digits[0] = '1';
      ++rounded.exponent;
    }
  }
  return rounded;
}

}  // namespace

int format_real(float value, char* field) {
  if (value == 0.0f) {
    std::memcpy(field, "         .0000000", FIXED_FIELD_LENGTH);
    return FIXED_FIELD_LENGTH;
  }
  const bool negative = value < 0.0f;
  const RoundedDigits rounded = round_to_seven_digits(negative ? -value : value);
  const int e = rounded.exponent;

  if (e >= 1 && e <= 8) {
    // Fixed form: e digits before the point, seven after, zeros beyond the
    // seventh significant digit; right-aligned in 17 characters.
    char text[FIXED_FIELD_LENGTH];
    int length = 0;
    if (negative) text[length++] = '-';
    for (int i = 0; i < e + 7; ++i) {
      if (i == e) text[length++] = '.';
      text[length++] = i < 7 ? rounded.digits[i] : '0';
    }
    const int blanks = FIXED_FIELD_LENGTH - length;
    std::memset(field, ' ', static_cast<std::size_t>(blanks));
    std::memcpy(field + blanks, text, static_cast<std::size_t>(length));
    return FIXED_FIELD_LENGTH;
  }

  // Exponent form: [sign or blank] d.ddddddE[+-]xxx with exponent e - 1.
  char* p = field;
  *p++ = negative ? '-' : ' ';
  *p++ = rounded.digits[0];
  *p++ = '.';
  std::memcpy(p, rounded.digits + 1, 6);
  p += 6;
  *p++ = 'E';
  int shown_exponent = e - 1;
  *p++ = shown_exponent < 0 ? '-' : '+';
  if (shown_exponent < 0) shown_exponent = -shown_exponent;
  *p++ = static_cast<char>('0' + shown_exponent / 100);
  *p++ = static_cast<char>('0' + shown_exponent / 10 % 10);
  *p++ = static_cast<char>('0' + shown_exponent % 10);
  return EXPONENT_FIELD_LENGTH;
}

}  // namespace kav
