// SPDX-License-Identifier: MIT
// The one UTF-8 validator and encoder of the program (common/utf8.h), by
// edge class: each boundary of the well-formed table, the forms just past
// it, and the encoder at each change of length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/utf8.h"

namespace kav {
namespace {

TEST(Utf8, SequenceLengthAtEachBoundary) {
  struct Case {
    std::string_view bytes;
    std::size_t length;
  } cases[] = {
      // Well formed, at the ends of each row of the table.
      {"\xC2\x80", 2},
      {"\xDF\xBF", 2},
      {"\xE0\xA0\x80", 3},
      {"\xED\x9F\xBF", 3},  // U+D7FF, just below the surrogates
      {"\xEE\x80\x80", 3},  // U+E000, just above them
      {"\xEF\xBF\xBF", 3},
      {"\xF0\x90\x80\x80", 4},
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
      {"\xC3\xA9tail", 2},      // only the sequence counts
      // Overlong forms.
      {"\xC0\xAF", 0},
      {"\xC1\xBF", 0},
      {"\xE0\x9F\xBF", 0},
      {"\xF0\x8F\xBF\xBF", 0},
      // Surrogates encoded in UTF-8.
      {"\xED\xA0\x80", 0},
      {"\xED\xBF\xBF", 0},
      // Beyond U+10FFFF.
      {"\xF4\x90\x80\x80", 0},
      {"\xF5\x80\x80\x80", 0},
      {"\xFF", 0},
      // Cut short, or a continuation missing.
      {"\xC3", 0},
      {"\xE2\x82", 0},
      {"\xF0\x9F\x98", 0},
      {"\xE2\x28\xA1", 0},
      {"\xF0\x9F\x28\x80", 0},
      // No lead byte: a stray continuation, or ASCII.
      {"\x80", 0},
      {"\xBF", 0},
      {"A", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_sequence_length(c.bytes, 0), c.length) << testing::PrintToString(std::string(c.bytes));
  }
  // The sequence at an offset, and one cut by the end of the text.
  EXPECT_EQ(utf8_sequence_length("ab\xE2\x82\xAC", 2), 3u);
  EXPECT_EQ(utf8_sequence_length(std::string_view("ab\xE2\x82\xAC", 4), 2), 0u);
}

TEST(Utf8, EncodingAtEachChangeOfLength) {
  struct Case {
    std::uint32_t code_point;
    std::string_view bytes;
  } cases[] = {
      {0x00, std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string text;
    append_utf8(text, c.code_point);
    EXPECT_EQ(text, c.bytes) << std::hex << c.code_point;
    if (c.code_point >= 0x80) {
      EXPECT_EQ(utf8_sequence_length(text, 0), text.size()) << std::hex << c.code_point;
    }
  }
}

}  // namespace
}  // namespace kav
