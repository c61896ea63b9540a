// SPDX-License-Identifier: MIT
// Conversion of value fields to floats: the field syntax, the 18-digit limit,
// the roundings through long double and double, and the single-precision
// range.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "series/decimal_conversion.h"
#include "series/nearest_extended.h"

namespace kav {
namespace {

using Status = SingleConversion::Status;

constexpr std::uint32_t LARGEST_FLOAT_BITS = 0x7f7fffffu;

std::uint32_t bits_of(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// The bit pattern of the converted field; fails the test when the field is
// refused.
std::uint32_t converted_bits(std::string_view field) {
  const SingleConversion conversion = convert_to_single(field);
  EXPECT_EQ(conversion.status, Status::converted) << "field \"" << field << "\"";
  return bits_of(conversion.value);
}

struct BitsCase {
  std::string_view field;
  std::uint32_t bits;
};

void expect_bits(std::initializer_list<BitsCase> cases) {
  for (const BitsCase& c : cases) {
    EXPECT_EQ(converted_bits(c.field), c.bits) << "field \"" << c.field << "\"";
  }
}

void expect_status(Status status, std::initializer_list<std::string_view> fields) {
  for (std::string_view field : fields) {
    EXPECT_EQ(convert_to_single(field).status, status) << "field \"" << field << "\"";
  }
}

struct ParseCase {
  std::string_view field;
  bool negative;
  std::string_view digits;
  std::int64_t exponent;
};

TEST(DecimalParse, KeptDigitsAndDecimalExponent) {
  const ParseCase cases[] = {
      {"12.5", false, "125", -1},
      {"-.5", true, "5", -1},
      {"5.", false, "5", 0},
      {"0.00250", false, "250", -5},
      {"000120", false, "120", 0},
      {"1.5-3", false, "15", -4},  // a minus inside the field starts the exponent
      {"2-4", false, "2", -4},
      {"-2-4", true, "2", -4},
      {"1D2", false, "1", 2},
      {"1d+2", false, "1", 2},
      {"7e-0", false, "7", 0},
      // Only 18 significant digits count; later digits before the point
      // still shift the exponent, later digits after it vanish.
      {"1234567890123456789012", false, "123456789012345678", 4},
      {"12345678901234567.89012", false, "123456789012345678", -1},
      {"0.0000000001234567890123456789", false, "123456789012345678", -27},
      {"-0012.3456789012345678901D-3", true, "123456789012345678", -19},
      // A mantissa without a digit, or of zeros only, is zero whatever the
      // exponent.
      {".", false, "", 0},
      {"-", true, "", 0},
      {"E5", false, "", 0},
      {"--5", true, "", 0},  // "-E-5"
      {"0.000e99999999", false, "", 0},
      // The exponent saturates, however many digits it has.
      {"1E123456789012345678901234567890", false, "1", EXPONENT_SATURATION},
      {"1E-123456789012345678901234567890", false, "1", -EXPONENT_SATURATION},
  };
  for (const ParseCase& c : cases) {
    DecimalNumber number;
    ASSERT_TRUE(parse_decimal_field(c.field, number)) << "field \"" << c.field << "\"";
    EXPECT_EQ(number.negative, c.negative) << "field \"" << c.field << "\"";
    EXPECT_EQ(number.digit_text(), c.digits) << "field \"" << c.field << "\"";
    EXPECT_EQ(number.exponent, c.exponent) << "field \"" << c.field << "\"";
  }
}

TEST(DecimalParse, FieldsThatAreNotNumbers) {
  expect_status(Status::not_a_number,
                {"1.5+3", "1+3",   "1E",    "1E+",   "1e-",  "E",  "1..2", "1.2.3", "1,2",
                 "1-2-3", "1E5-3", "1-5E3", "1e--5", "1.5-", "+-", "0x10", "inf",   "nan",
                 "1f",    "1 2",   "1\r",   "\n1",   "1)",   "(1", "'1'",  "1.0q0", "١"});
}

TEST(DecimalConversion, ZeroIsAlwaysPositive) {
  expect_bits({{"0", 0u},
               {"-0", 0u},
               {"-0.0", 0u},
               {"-.0E5", 0u},
               {".", 0u},
               {"-", 0u},
               {"+", 0u},
               {"E5", 0u},
               {"-E5", 0u},
               {"--5", 0u},
               {"-1E-50", 0u},
               {"0E99999", 0u}});
}

TEST(DecimalConversion, ExponentLettersAndMinusRule) {
  expect_bits({{"1E2", bits_of(100.0f)},
               {"1e2", bits_of(100.0f)},
               {"1D2", bits_of(100.0f)},
               {"1d2", bits_of(100.0f)},
               {"1e+2", bits_of(100.0f)},
               {"1.5E-3", bits_of(0.0015f)},
               {"1.5-3", bits_of(0.0015f)},
               {"2-4", bits_of(2e-4f)},
               {"-2-4", bits_of(-2e-4f)},
               {"-.5", 0xbf000000u},
               {"5.", bits_of(5.0f)},
               {"+7.25", bits_of(7.25f)}});
}

TEST(DecimalConversion, WorkedExampleOfTheHeader) {
  expect_bits({{"-0012.3456789012345678901D-3", 0xbc4a4588u}});
}

TEST(DecimalConversion, LargestFloatBoundary) {
  expect_bits({{"3.4028234E+38", LARGEST_FLOAT_BITS},
               {"-3.4028234E+38", 0xff7fffffu},
               {"3.4028234663852886E+38", LARGEST_FLOAT_BITS},
               // Just below the midpoint to the next double: rounds to the
               // largest float in double and is accepted.
               {"3.40282346638528878E+38", LARGEST_FLOAT_BITS}});
  // A float would round these to the largest float, but the range is
  // checked in double.
  expect_status(Status::out_of_range,
                {"3.4028235E+38", "-3.4028235E+38", "3.40282346638528879E+38", "1E39", "-1E39"});
}

TEST(DecimalConversion, BeyondTheDoubleRange) {
  // 1e400 and 1e309 fit a long double but not a double.
  expect_status(Status::out_of_range, {"1e309", "1e400", "-1e400", "1E99999999999999999999", "9D9999"});
  expect_bits({{"1e-400", 0u}, {"1E-50", 0u}, {"1E-99999999999999999999", 0u}});
}

TEST(DecimalConversion, SubnormalsAndUnderflow) {
  expect_bits({{"1.4E-45", 0x00000001u},  // the smallest subnormal
               {"-1.4E-45", 0x80000001u},
               {"7.007E-46", 0x00000001u},  // just above half of it
               {"7.006E-46", 0u},           // just below half of it
               {"2.8E-45", 0x00000002u},
               {"1.1754942E-38", 0x007fffffu},     // the largest subnormal
               {"1.17549435E-38", 0x00800000u}});  // the smallest normal
}

TEST(DecimalConversion, RoundsThroughDoubleOnPurpose) {
  // Just above the midpoint between 1.0f and the next float, but rounded to
  // the midpoint itself in double: the tie goes to the even 1.0f. A direct
  // rounding to float would give the next float. Keep it so.
  const std::string_view field = "1.0000000596046447753906251";
  EXPECT_EQ(converted_bits(field), 0x3f800000u);
  EXPECT_EQ(bits_of(std::strtof(std::string(field).c_str(), nullptr)), 0x3f800001u);
  expect_bits({{"1.00000005960464478", 0x3f800000u},   // above the midpoint by less than half a double step
               {"1.0000000596046449", 0x3f800001u}});  // above it by more
}

TEST(DecimalConversion, DigitsBeyondEighteenTakeNoPart) {
  // 16777217 is the midpoint between the floats 16777216 and 16777218, and
  // 16777217.00000000186264514923... the midpoint above it between doubles.
  // The first 18 digits of the first text, 16777217.0000000018, lie below
  // that and give a tie in double, which goes to 16777216; the full text
  // lies above it and would give 16777218, as the 18-digit second text does.
  expect_bits({{"16777217.000000001864", 0x4b800000u}, {"16777217.0000000019", 0x4b800001u}});
  EXPECT_EQ(converted_bits("123456789012345678999999"), converted_bits("123456789012345678000000"));
}

// Every float written with 9 significant digits, or with its exact
// expansion (far more than 18 digits), reads back as itself. Every 10007th
// bit pattern samples the whole range, subnormals included; every field that
// does not read back is counted, the first few shown.
TEST(DecimalConversion, SampledFloatsReadBackExactly) {
  constexpr std::uint32_t STRIDE = 10007;
  int mismatches = 0;
  const auto expect_read_back = [&mismatches](std::string_view text, std::uint32_t bits) {
    const SingleConversion conversion = convert_to_single(text);
    if (conversion.status == Status::converted && bits_of(conversion.value) == bits) return;
    if (++mismatches <= 5) ADD_FAILURE() << "\"" << text << "\" does not read back as " << std::hex << bits;
  };
  for (std::uint64_t pattern = 1; pattern <= LARGEST_FLOAT_BITS; pattern += STRIDE) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const std::uint32_t bits = static_cast<std::uint32_t>(pattern) | sign;
      const double value = std::bit_cast<float>(bits);
      char text[160];
      char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 8).ptr;
      // Alternate the exponent letter between E and D.
      if (pattern % 2 == 1) *std::find(text, end, 'e') = 'D';
      expect_read_back({text, end}, bits);
      end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 120).ptr;
      expect_read_back({text, end}, bits);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Decimals whose digits and power of ten are exact in extended precision
// are converted by one multiplication or division; that must be the value
// strtold rounds the same text to, ties and all. Every decimal with
// |exponent| <= 27 takes that way, and no other: a narrower window would
// still give the right values, by strtold, and only the count shows it.
TEST(DecimalConversion, ExactPowerPathMatchesStrtold) {
  std::mt19937_64 random(20261222);
  int in_exact_range = 0;
  int by_exact_power = 0;
  for (int round = 0; round < 200000; ++round) {
    DecimalNumber number;
    number.digit_count = 1 + static_cast<int>(random() % MAX_SIGNIFICANT_DIGITS);
    number.digits[0] = static_cast<char>('1' + random() % 9);
    for (int k = 1; k < number.digit_count; ++k) number.digits[k] = static_cast<char>('0' + random() % 10);
    // Mostly the exact-power range, sometimes just beyond it.
    number.exponent = static_cast<std::int64_t>(random() % 61) - 30;
    std::string text(number.digit_text());
    text += 'e';
    text += std::to_string(number.exponent);
    const long double expected = std::strtold(text.c_str(), nullptr);
    ASSERT_EQ(nearest_long_double(number), expected) << text;
    if (number.exponent >= -27 && number.exponent <= 27) ++in_exact_range;
    if (long double value; detail::nearest_by_exact_power(number, value)) {
      ASSERT_EQ(value, expected) << text;
      ++by_exact_power;
    }
  }
  EXPECT_EQ(by_exact_power, in_exact_range);
  EXPECT_GT(in_exact_range, 150000);
}

// The exact conversion by integers against the library's parser, used here
// only as an independent reference: every exponent the format can tell
// apart, the bounds of the exact-power path, the subnormals, the smallest
// normal and the largest finite value, and both ends of the range where the
// result is known without the digits.
TEST(DecimalConversion, NearestExtendedMatchesStrtold) {
  std::mt19937_64 random(20270104);
  static constexpr std::int64_t EDGES[] = {-4990, -4970, -4965, -4951, -4950, -4932, -4931, -65,  -46,
                                           -28,   28,    38,    308,   4913,  4914,  4931,  4932, 4933};
  for (int round = 0; round < 6000; ++round) {
    const int digit_count = 1 + static_cast<int>(random() % 19);
    std::string digits(1, static_cast<char>('1' + random() % 9));
    for (int k = 1; k < digit_count; ++k) digits += static_cast<char>('0' + random() % 10);
    const std::int64_t exponent = round % 3 == 0
                                      ? static_cast<std::int64_t>(random() % 10001) - 5000
                                      : EDGES[random() % 18] + static_cast<std::int64_t>(random() % 41) - 20;
    const std::string text = digits + "e" + std::to_string(exponent);
    const long double expected = std::strtold(text.c_str(), nullptr);
    const long double value = nearest_extended(std::stoull(digits), exponent);
    ASSERT_TRUE(value == expected && std::signbit(value) == std::signbit(expected)) << text;
  }
  // The largest finite value, the last decimal below the overflow and the
  // first above it; the smallest subnormal, and decimals just beyond half of
  // it; the one decimal of exponent 4932 that is finite.
  for (const char* text :
       {"118973149535723176502e4912", "1189731495357231765085759326628007e4898", "11897314953572317651e4913",
        "36451995318824746025e-4970", "18225997659412373012e-4970", "18225997659412373013e-4970", "1e-4951",
        "1e4932", "2e4932"}) {
    const std::string field(text);
    const std::size_t e = field.find('e');
    std::string digits = field.substr(0, e);
    std::int64_t exponent = std::stoll(field.substr(e + 1));
    while (digits.size() > 19) {
      digits.pop_back();
      ++exponent;
    }
    const std::string kept = digits + "e" + std::to_string(exponent);
    EXPECT_EQ(nearest_extended(std::stoull(digits), exponent), std::strtold(kept.c_str(), nullptr)) << kept;
  }
}

// The one-pass reading of a plain number at the front of a text: how far it
// reads and the value, or 0 where it leaves the field to the conversion
// above. Its agreement with that conversion is checked on seeded fields in
// test_fast_paths.cpp.
TEST(PlainNumber, PrefixAndValue) {
  struct Case {
    std::string_view text;
    std::size_t length;  // 0: not read
    float value;
  };
  const Case cases[] = {
      {"12.5E-3 7", 7, 0.0125f},
      {"6.469975\r\n", 8, 6.469975f},
      {"0.0000 ", 6, 0.0f},
      {"-0 ", 2, 0.0f},  // zero is always +0
      {"-.5,", 3, -0.5f},
      {"+ ", 1, 0.0f},  // a sign alone reads as zero
      {"5. ", 2, 5.0f},
      {"1d2 ", 3, 100.0f},
      {"1.5-3 ", 5, 0.0015f},  // the minus rule's exponent
      {"-1.5-3 ", 6, -0.0015f},
      {"--5 ", 3, 0.0f},  // a mantissa without digits, then the minus rule's exponent
      {"1.5- ", 0, 0.0f},
      {"12345678901234567890123 ", 23, 12345678901234567890123.0f},
      {"0.00000001234567890123456789 ", 28, 1.234567890123456789e-8f},
      {"0.000000000000000000000000001 ", 29, 1e-27f},    // 10^-27: the last exact power
      {"0.00000000000000000000000000001 ", 31, 1e-29f},  // 10^-29: found between bounds
      {"1.234567890123456789e-11 ", 24, 1.234567890123456789e-11f},
      {"-1.234567890123456789e+30 ", 25, -1.234567890123456789e+30f},
      {"0.0000000000123456789012345678901234567890 ", 42, 1.23456789012345678e-11f},
      // 2^-63.8 above the midpoint of two doubles that round to different
      // floats: the bounds straddle it.
      {"6.31088912255905646e-30 ", 0, 0.0f},
      {"999999999999999999e-65 ", 22, 0.0f},   // the lowest exponent the bounds take
      {"1e-66 ", 5, 0.0f},                     // beyond them: zero, whatever the digits
      {"-999999999999999999e-84 ", 23, 0.0f},  // the same, 10^-66 at most: +0
      {"1e ", 0, 0.0f},
      {"e5 ", 2, 0.0f},
      // Exponents of any length, held at the saturation while they are read.
      {"1.5E-00003 ", 10, 0.0015f},
      {"1.234567E+00012 ", 15, 1.234567E+12f},
      {"1E12345 ", 0, 0.0f},  // out of range: the conversion reports it
      {"1E-12345 ", 8, 0.0f},
      {"1e-99999999999999999999 ", 23, 0.0f},
      {"1e-4294967296 ", 13, 0.0f},  // 2^32: an exponent held in 32 bits without the hold is 0
      {"1e+4294967297 ", 0, 0.0f},
      {"1e+0000000000000000000038 ", 25, 1e38f},
      {"1e+00039 ", 0, 0.0f},
      {"1e39 ", 0, 0.0f},     // beyond the float range: the conversion reports it
      {"1e-40 ", 5, 1e-40f},  // a subnormal float
      {", ", 0, 0.0f},
      {"x1 ", 0, 0.0f},
  };
  for (const Case& c : cases) {
    float value = -1.0f;
    EXPECT_EQ(convert_plain_number(c.text, value), c.length) << c.text;
    if (c.length != 0) {
      EXPECT_EQ(bits_of(value), bits_of(c.value)) << c.text;
      EXPECT_EQ(bits_of(value), converted_bits(c.text.substr(0, c.length))) << c.text;
    } else {
      EXPECT_EQ(value, -1.0f) << c.text << ": written though not read";
    }
  }
}

}  // namespace
}  // namespace kav
