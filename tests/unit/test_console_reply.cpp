// SPDX-License-Identifier: MIT
// Console replies: one line, LF or CR LF, the 132-character limit, the end
// of input.
#include <gtest/gtest.h>

#include <string>

#include "common/capacity.h"
#include "common/memory_streams.h"
#include "common/run_failure.h"
#include "run/console_reply.h"

namespace kav {
namespace {

struct ReadResult {
  std::string kept;
  std::size_t length = 0;
  int failure_code = 0;
};

// The returned length counts the whole line, while the buffer receives at most `capacity`
// characters, so kept takes the smaller of the two. A capacity above the 200 bytes of buffer would
// overrun it. On a RunFailure kept stays empty and length 0.
ReadResult read_from(const std::string& input_text, std::size_t capacity = 64) {
  MemoryInput input(input_text);
  ReadResult result;
  char buffer[200];
  try {
    result.length = read_console_line(input, buffer, capacity);
    result.kept.assign(buffer, result.length < capacity ? result.length : capacity);
  } catch (const RunFailure& failure) {
    result.failure_code = failure.code();
    EXPECT_EQ(failure.text(), "USER");
  }
  return result;
}

TEST(ConsoleReply, LineEnds) {
  EXPECT_EQ(read_from("data.txt\n").kept, "data.txt");
  EXPECT_EQ(read_from("data.txt\r\n").kept, "data.txt");
  EXPECT_EQ(read_from("data.txt").kept, "data.txt");  // a last line without LF
  EXPECT_EQ(read_from("a\rb\n").kept, "a\rb");        // a CR inside the line stays
  EXPECT_EQ(read_from("\n").length, 0u);
}

TEST(ConsoleReply, KeepsOnlyTheCapacity) {
  const ReadResult result = read_from(std::string(100, 'a') + "\n");
  EXPECT_EQ(result.length, 100u);
  EXPECT_EQ(result.kept, std::string(64, 'a'));
}

// The longest reply accepted has 131 characters, its line end not counted. In the fourth case no
// LF follows the CR, so the CR counts as a character and brings the line to 132.
TEST(ConsoleReply, LengthLimit) {
  EXPECT_EQ(read_from(std::string(131, 'a') + "\n").failure_code, 0);
  EXPECT_EQ(read_from(std::string(131, 'a') + "\r\n").failure_code, 0);
  EXPECT_EQ(read_from(std::string(132, 'a') + "\n").failure_code, CODE_REPLY_TOO_LONG);
  EXPECT_EQ(read_from(std::string(131, 'a') + "\r").failure_code, CODE_REPLY_TOO_LONG);
  EXPECT_EQ(read_from(std::string(5000, 'a')).failure_code, CODE_REPLY_TOO_LONG);
}

// Input that ends before any character is a failure, unlike a last line without LF or an empty
// line.
TEST(ConsoleReply, EndOfInput) {
  EXPECT_EQ(read_from("").failure_code, CODE_CONSOLE_END);
}

}  // namespace
}  // namespace kav
