// SPDX-License-Identifier: MIT
// The blocks that end a run, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "common/memory_streams.h"
#include "output/failure_block.h"
#include "output/free_format.h"

namespace kav {
namespace {

// Gives an empty text when raise throws nothing, which fails the comparisons below. The text is
// read while console still exists, so write_failure_block itself must have passed every byte on,
// without waiting for the destructor.
std::string block_of(auto&& raise) {
  MemoryOutput bytes;
  ConsoleOutput console(bytes);
  try {
    raise();
  } catch (const RunFailure& failure) {
    write_failure_block(console, failure);
  }
  return bytes.text();
}

TEST(FailureBlock, FileNotFound) {
  EXPECT_EQ(block_of([] { report_io_failure(CLASS_FILE_NOT_FOUND, 1032, "data.txt"); }),
            "\r\n? Error: File not found error in file data.txt\r\n"
            "  Error Code 1032, Status  000A\r\n"
            "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\r\n");
}

// The status is printed as four hexadecimal digits while the code stays decimal: 17 gives 0011 and
// 14 gives 000E. The second check is the one that shows the letter case, since 0011 has no
// letters.
TEST(FailureBlock, StatusInUpperCaseHex) {
  EXPECT_EQ(block_of([] { report_io_failure(CLASS_LIST_DIRECTED, 1282, "s"); }),
            "\r\n? Error: List directed error in file s\r\n"
            "  Error Code 1282, Status  0011\r\n"
            "PC = 0000: 0000; SS = 0000, FP = 0000, SP = 0000\r\n");
  EXPECT_NE(block_of([] { report_io_failure(CLASS_DATA_FORMAT, 1236, "s"); }).find("Status  000E"),
            std::string::npos);
}

// The words before the name take 29 characters, so with the 64 of the name the message would have
// 93; the cut at 78 leaves 49 characters of the name.
TEST(FailureBlock, MessageCutTo78Characters) {
  const std::string name(64, 'n');
  const std::string block = block_of([&] { report_io_failure(CLASS_FILE_NOT_FOUND, 1032, name); });
  const std::string message = ("File not found error in file " + name).substr(0, 78);
  // 2 for the opening CR LF, 9 for the "? Error: " prefix, which does not count towards the 78,
  // and 2 for the CR LF that follows the cut directly.
  EXPECT_EQ(block.substr(0, 2 + 9 + 78 + 2), "\r\n? Error: " + message + "\r\n");
}

// These blocks end after the code: no file name, no Status and no PC line.
TEST(FailureBlock, ArithmeticFaults) {
  struct Case {
    int code;
    const char* message;
  } cases[] = {{FAULT_DIVIDE_BY_ZERO, "REAL divide by zero"},
               {FAULT_OVERFLOW, "REAL math overflow"},
               {FAULT_SQRT_NEGATIVE, "SQRT of negative argument"},
               {FAULT_LN_NON_POSITIVE, "LN of non-positive argument"},
               {FAULT_INDEFINITE, "REAL Indefinite (uninitialized or previous error)"}};
  for (const Case& c : cases) {
    EXPECT_EQ(
        block_of([&] { report_arithmetic_fault(c.code); }),
        std::string("\r\n? Error: ") + c.message + "\r\n  Error Code " + std::to_string(c.code) + "\r\n");
  }
}

// The record leaves " last" without a line end, and the CR LF that opens the block supplies it, so
// no empty line comes between. A refusal prints its message only, without a code line.
TEST(FailureBlock, EndsAPendingLineWithItsOwnCrLf) {
  MemoryOutput bytes;
  ConsoleOutput console(bytes);
  write_text_record(console, " last");
  try {
    refuse_series("Too few data points: N=2, at least 3 are needed");
  } catch (const RunFailure& failure) {
    write_failure_block(console, failure);
  }
  EXPECT_EQ(bytes.text(), " last\r\n? Error: Too few data points: N=2, at least 3 are needed\r\n");
}

// One CR LF ends the pending blank, as with a failure block, and the closing message then ends its
// own line.
TEST(StopRun, MessageOnALineOfItsOwn) {
  MemoryOutput bytes;
  ConsoleOutput console(bytes);
  write_text_record(console, " ");
  stop_run(console, CLOSING_MESSAGE);
  EXPECT_EQ(bytes.text(), " \r\n** Program KAV executed !! **\r\n");
}

}  // namespace
}  // namespace kav
