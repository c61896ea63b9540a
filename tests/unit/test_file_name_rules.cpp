// SPDX-License-Identifier: MIT
// The rules of file names: devices, refused characters, the length limit.
#include <gtest/gtest.h>

#include <string>

#include "common/file_name_rules.h"

namespace kav {
namespace {

// Checks name classification, single-byte refusal and the length limit, each by direct calls with
// no files opened. The device table shows case ignored and only the last extension dropped before
// matching: "user.dat" is the console, while "con.a.b" leaves "con.a" and stays a path. The length
// test takes the failure both as a returned value and as a thrown exception, expecting the same
// cut text.
TEST(DeviceOf, NamesBeforeTheLastPointOrFinalColon) {
  struct Case {
    const char* name;
    FileTarget target;
  } cases[] = {
      {"CON", FileTarget::console},
      {"con", FileTarget::console},
      {"user.dat", FileTarget::console},
      {"con:", FileTarget::console},
      {"ERR", FileTarget::standard_error},
      {"Prn.txt", FileTarget::missing_device},
      {"LPT1", FileTarget::missing_device},
      {"line", FileTarget::missing_device},
      {"console", FileTarget::path},
      {"con.a.b", FileTarget::path},
      {"dir/con", FileTarget::path},
      {"conx", FileTarget::path},
      {"", FileTarget::path},
      {".dat", FileTarget::path},
      {"lpt1.", FileTarget::missing_device},
      {"co", FileTarget::path},
  };
  for (const Case& c : cases) EXPECT_EQ(device_of(c.name), c.target) << c.name;
}

TEST(IsRefusedCharacter, ControlsDelHighBytesBlankAndSigns) {
  std::string refused;
  for (int c = 0; c < 256; ++c) {
    if (!is_refused_character(static_cast<unsigned char>(c))) continue;
    if (c <= 31 || c == 127 || c >= 253) continue;  // the unprintable ones, counted below
    refused.push_back(static_cast<char>(c));
  }
  // The loop climbs through the byte values, so the expected signs stand in ascending order, from
  // blank (32) to the question mark (63).
  EXPECT_EQ(refused, " \"*+,;=?");
  int unprintable = 0;
  for (int c = 0; c < 256; ++c) {
    if ((c <= 31 || c == 127 || c >= 253) && is_refused_character(static_cast<unsigned char>(c)))
      ++unprintable;
  }
  // Bytes 0 to 31, then 127, then 253 to 255; one wrongly accepted lowers the count.
  EXPECT_EQ(unprintable, 32 + 1 + 3);
  // Letters of other scripts pass: UTF-8 bytes up to 252.
  EXPECT_FALSE(is_refused_character(0xC3));
  // 0xFC is 252, the last byte before the refused range.
  EXPECT_FALSE(is_refused_character(0xFC));
}

TEST(LongName, AtMost64CharactersAndTheCutShowsTheFirst64) {
  const std::string longest(64, 'n');
  EXPECT_FALSE(is_too_long_name(longest));
  EXPECT_TRUE(is_too_long_name(longest + "x"));
  const RunFailure failure = long_name_failure(longest + "tail");
  EXPECT_EQ(failure.failure_class(), CLASS_FILE_NAME);
  EXPECT_EQ(failure.code(), CODE_FILE_NAME);
  EXPECT_TRUE(failure.text_is_cut());
  EXPECT_EQ(failure.text(), longest);
  try {
    refuse_long_name(longest + "tail");
    // Reached only if the call returns without throwing.
    FAIL();
  } catch (const RunFailure& thrown) {
    EXPECT_EQ(thrown.text(), longest);
    EXPECT_TRUE(thrown.text_is_cut());
  }
}

}  // namespace
}  // namespace kav
