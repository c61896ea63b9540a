// SPDX-License-Identifier: MIT
// Names shown on the console: control characters escaped, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/file_name_rules.h"
#include "common/memory_streams.h"
#include "common/shown_name.h"
#include "output/failure_block.h"

namespace kav {
namespace {

std::string shown(std::string_view name, std::size_t capacity = 512) {
  char out[512];
  return std::string(out, show_name(name, out, capacity < sizeof out ? capacity : sizeof out));
}

TEST(ShowName, ControlCharactersEscapedLettersAsTyped) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view name;
    std::string_view shown;
  } cases[] = {
      {"plain.dat", "plain.dat"},
      {"\x00\x01\x1f"sv, "^@^A^_"},
      {"a\tb\rc\nd", "a^Ib^Mc^Jd"},
      {"x\x7f", "x^?"},
      {"\x1b]0;owned\x07", "^[]0;owned^G"},  // retitles a terminal
      {"x\r** Program KAV executed !! **\x1b[K", "x^M** Program KAV executed !! **^[[K"},
      {"\x80\x9b\x9f", "\\x80\\x9B\\x9F"},                                 // raw C1 bytes
      {"\xc2\x80\xc2\x9b\xc2\x9f", "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F"},      // U+0080, U+009B, U+009F
      {"\xc2\xa0\xc3\xa9t\xc3\xa9.dat", "\xc2\xa0\xc3\xa9t\xc3\xa9.dat"},  // U+00A0, été
      {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"},  // euro sign, an emoji
      {"\xe9t\xe9", "\xe9t\xe9"},                                          // Latin-1 letters: not controls
      {"\xe2\x82", "\xe2\\x82"},                                           // a character cut short
      {"\xc0\x9b\xed\xa0\x80", "\xc0\\x9B\xed\xa0\\x80"},                  // overlong form, a surrogate
      {"\xf4\x90\x80\x80", "\xf4\\x90\\x80\\x80"},                         // beyond U+10FFFF
      // The bidirectional controls, first and last of both ranges, and their
      // neighbours, which are shown as typed.
      {"a\xe2\x80\xae"
       "b",
       "a\\xE2\\x80\\xAEb"},  // U+202E
      {"\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9", "\\xE2\\x80\\xAA\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},
      {"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
       "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.name), c.shown) << shown(c.name);
}

TEST(ShowName, ACutNeverSplitsAnEscapeOrACharacter) {
  EXPECT_EQ(shown("ab\x1b", 3), "ab");
  EXPECT_EQ(shown("ab\x1b", 4), "ab^[");
  EXPECT_EQ(shown("a\xc3\xa9", 2), "a");
  EXPECT_EQ(shown("a\xc2\x9b", 8), "a");
  EXPECT_EQ(shown("a\xc2\x9b"
                  "b",
                  9),
            "a\\xC2\\x9B");
}

std::string block_of(const RunFailure& failure) {
  MemoryOutput bytes;
  ConsoleOutput console(bytes);
  write_failure_block(console, failure);
  return bytes.text();
}

TEST(FailureBlockName, ShownEscapedAndCutTo78Characters) {
  // 24 characters of class text and connective leave 54 for the name; the
  // escape that would cross the limit is left out whole.
  const std::string name = std::string(52, 'n') + "\x1b[K";
  EXPECT_EQ(block_of(RunFailure(RunFailure::Kind::io, CLASS_FILE_NAME, CODE_FILE_NAME, name)),
            "\r\n? Error: File name error in file " + std::string(52, 'n') +
                "^[\r\n"
                "  Error Code 1027, Status  0007\r\n"
                "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\r\n");
}

TEST(FailureBlockName, ANameTooLongShowsItsFirst64CharactersAndDots) {
  const std::string name = std::string(63, 'n') + "\x01" + "tail";
  std::string block;
  try {
    refuse_long_name(name);
  } catch (const RunFailure& failure) {
    block = block_of(failure);
  }
  EXPECT_EQ(block, "\r\n? Error: File name error in file " + std::string(63, 'n') +
                       "^A...\r\n"
                       "  Error Code 1027, Status  0007\r\n"
                       "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\r\n");
}

}  // namespace
}  // namespace kav
