// SPDX-License-Identifier: MIT
// Rendering of reals: seven significant digits decided on the exact decimal
// digits, halves away from zero, fixed or exponent form on the rounded value.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/decimal_exponent.h"
#include "output/format_real.h"
#include "verification/exact_format.h"

namespace kav {
namespace {

std::string field_of(float value) {
  char field[REAL_FIELD_CAPACITY];
  const int length = format_real(value, field);
  return std::string(field, static_cast<std::size_t>(length));
}

float from_bits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}

struct FieldCase {
  const char* name;
  float value;
  const char* field;
};

// The worked examples, with the field written out character by character.
const FieldCase WORKED_EXAMPLES[] = {
    {"zero", 0.0f, "         .0000000"},
    {"negative zero", -0.0f, "         .0000000"},
    {"one", 1.0f, "        1.0000000"},
    {"half", 0.5f, " 5.000000E-001"},
    {"tenth", 0.1f, " 1.000000E-001"},
    {"fixed with fraction", 123.456f, "      123.4560000"},
    {"integer", 512.0f, "      512.0000000"},
    {"negative one", -1.0f, "       -1.0000000"},
    {"pi", 3.14159265f, "        3.1415930"},
    {"rounds up to two", 1.9999999f, "        2.0000000"},
    {"seven nines", 9999999.0f, "  9999999.0000000"},
    {"eight digits", 99999990.0f, " 99999990.0000000"},
    {"negative full field", -2.5E7f, "-25000000.0000000"},
    {"tie away from zero", 1048576.5f, "  1048577.0000000"},
    {"carry into exponent form", 99999999.0f, " 1.000000E+008"},
    {"just below 1e-5", 1.0E-5f, " 1.000000E-005"},
    {"negative small", -0.001f, "-1.000000E-003"},
    {"large", 1.0E38f, " 1.000000E+038"},
    {"smallest denormal", from_bits(0x00000001u), " 1.401298E-045"},
    {"eighth digit dropped", 12345678.0f, " 12345680.0000000"},
};

TEST(FormatReal, WorkedExamples) {
  for (const FieldCase& c : WORKED_EXAMPLES) EXPECT_EQ(field_of(c.value), c.field) << c.name;
}

const FieldCase EDGE_CASES[] = {
    // 2^-11 = 4.8828125E-4 exactly: a tie, rounded away from zero.
    {"exact tie below one", from_bits(0x3a000000u), " 4.882813E-004"},
    {"largest float", from_bits(0x7f7fffffu), " 3.402823E+038"},
    {"negative largest float", from_bits(0xff7fffffu), "-3.402823E+038"},
    {"largest subnormal", from_bits(0x007fffffu), " 1.175494E-038"},
    {"smallest normal", from_bits(0x00800000u), " 1.175494E-038"},
    {"largest below one", from_bits(0x3f7fffffu), " 9.999999E-001"},
    {"fixed lower boundary", 1.0f, "        1.0000000"},
    {"negative tie", -1048576.5f, " -1048577.0000000"},
    {"largest fixed", 99999992.0f, " 99999990.0000000"},
    {"next above largest fixed", 100000000.0f, " 1.000000E+008"},
    {"carry through nines", 7999999.5f, "  8000000.0000000"},
};

TEST(FormatReal, EdgeClasses) {
  for (const FieldCase& c : EDGE_CASES) EXPECT_EQ(field_of(c.value), c.field) << c.name;
}

// Every 10007th bit pattern against the field made from its exact decimal
// expansion.
std::string reference_field(float value) {
  const reference::Field field = reference::exact_real_field(value);
  return std::string(field.text, static_cast<std::size_t>(field.length));
}

TEST(FormatReal, PrimeStrideSampleMatchesExactDigits) {
  int mismatches = 0;
  for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 10007) {
    const float value = from_bits(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(value)) continue;
    if (field_of(value) != reference_field(value)) {
      if (++mismatches <= 5)
        ADD_FAILURE() << std::hex << bits << ": " << field_of(value) << " vs " << reference_field(value);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The table of scalings by exponent field, at the edges of every field (the
// first and last significands, where a scaling's shift or its multiplier
// would first go wrong) and around every power of ten (where the decimal
// exponent and the eight-digit test change), both signs.
TEST(FormatReal, EveryExponentFieldAtItsEdgesAndPowersOfTen) {
  std::vector<std::uint32_t> patterns;
  for (std::uint32_t field = 0; field <= 254; ++field) {
    for (const std::uint32_t significand : {0u, 1u, 2u, 0x400000u, 0x5a5a5au, 0x7ffffeu, 0x7fffffu})
      patterns.push_back(field << 23 | significand);
  }
  for (int j = -45; j <= 38; ++j) {
    const std::uint32_t power =
        std::bit_cast<std::uint32_t>(std::strtof(("1e" + std::to_string(j)).c_str(), nullptr));
    for (std::uint32_t near = power - 3; near != power + 4; ++near) patterns.push_back(near);
  }
  int mismatches = 0;
  for (const std::uint32_t magnitude : patterns) {
    for (const std::uint32_t bits : {magnitude, magnitude | 0x80000000u}) {
      const float value = from_bits(bits);
      if (!std::isfinite(value)) continue;  // below the smallest subnormal's neighbours
      if (field_of(value) != reference_field(value) && ++mismatches <= 5)
        ADD_FAILURE() << std::hex << bits << ": " << field_of(value) << " vs " << reference_field(value);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// floor(b log10 2) from the multiplier, against the floor of b log10 2 in
// extended precision: b log10 2 stays at least 4.5e-4 from every integer for
// |b| < 1700, far beyond the error of that product.
TEST(FormatReal, DecimalExponentOfPowerOfTwoExactOverItsRange) {
  const long double log10_of_two = std::log10(2.0L);
  const auto exact = [&](int b) { return static_cast<int>(std::floor(b * log10_of_two)); };
  for (int b = -FLOOR_LOG10_POW2_EXACT_LIMIT; b <= FLOOR_LOG10_POW2_EXACT_LIMIT; ++b) {
    ASSERT_EQ(floor_log10_pow2(b), exact(b)) << "b = " << b;
  }
  // The limit is where the multiplier first fails.
  EXPECT_NE(floor_log10_pow2(FLOOR_LOG10_POW2_EXACT_LIMIT + 1), exact(FLOOR_LOG10_POW2_EXACT_LIMIT + 1));
  EXPECT_NE(floor_log10_pow2(-FLOOR_LOG10_POW2_EXACT_LIMIT - 1), exact(-FLOOR_LOG10_POW2_EXACT_LIMIT - 1));
}

}  // namespace
}  // namespace kav
