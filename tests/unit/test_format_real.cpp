// Rendering of reals: seven significant digits decided on the exact decimal
// digits, halves away from zero, fixed or exponent form on the rounded value.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "output/format_real.h"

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

// Every 10007th bit pattern against an exact rendering made another way: the
// full decimal expansion from printf, rounded by hand on the eighth digit.
std::string reference_field(float value) {
  if (value == 0.0f) return "         .0000000";
  char digits[160];
  std::snprintf(digits, sizeof digits, "%.120e", static_cast<double>(value < 0 ? -value : value));
  // digits: d.ddd...e[+-]XX
  std::string significant;
  significant += digits[0];
  significant.append(digits + 2, 7);
  int exponent = std::atoi(std::strchr(digits, 'e') + 1) + 1;
  std::string seven = significant.substr(0, 7);
  if (significant[7] >= '5') {
    int i = 6;
    while (i >= 0 && seven[static_cast<std::size_t>(i)] == '9') seven[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      seven[0] = '1';
      ++exponent;
    } else {
      ++seven[static_cast<std::size_t>(i)];
    }
  }
  std::string out;
  if (exponent >= 1 && exponent <= 8) {
    // The seven digits padded with zeros to e + 7 digits, the point after e.
    std::string all = seven + std::string(static_cast<std::size_t>(exponent), '0');
    std::string body(value < 0 ? "-" : "");
    body.append(all, 0, static_cast<std::size_t>(exponent));
    body.push_back('.');
    body.append(all, static_cast<std::size_t>(exponent), 7);
    out.assign(17 - body.size(), ' ');
    out.append(body);
  } else {
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%03d", exponent - 1 < 0 ? '-' : '+', std::abs(exponent - 1));
    out = std::string(value < 0 ? "-" : " ") + seven[0] + "." + seven.substr(1) + tail;
  }
  return out;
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

}  // namespace
}  // namespace kav
