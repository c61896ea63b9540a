// SPDX-License-Identifier: MIT
// The engine's own parts: failures as values, and what a failed analysis
// leaves. (Its numbers, report and summary are those of the golden runs and
// of the library's tests.)
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_name_rules.h"
#include "engine/engine.h"

namespace kav::engine {
namespace {

// Returns a copy of the RunFailure that raise throws, so that a table of cases can hold it as a
// value. Other exception types pass through uncaught, so the std::invalid_argument of the
// not-a-number case needs EXPECT_THROW instead.
RunFailure failure_of(auto&& raise) {
  try {
    raise();
  } catch (const RunFailure& failure) {
    return failure;
  }
  // ADD_FAILURE records the failure without leaving the function, so a value must still be
  // returned.
  ADD_FAILURE() << "nothing was raised";
  return RunFailure(RunFailure::Kind::refusal, 0, 0, {});
}

// In these cases only the io kind has a class text, a status and a name; the arithmetic fault has
// just a code, and the refusal has none of them. The name is kept raw while the message shows it
// escaped: the byte 1b stays in name and appears as ^[ in message.
TEST(FailureParts, EachKindShowsWhatItsBlockShows) {
  // 69 characters, 5 more than are kept: name holds the first 64 with no mark of the cut, which
  // name_cut tells, and only the message adds the dots.
  const std::string long_name = std::string(64, 'a') + "bcdef";
  struct Case {
    const char* what;
    RunFailure failure;
    RunFailure::Kind kind;
    std::string class_text;
    int code;
    int status;
    std::string message;
    std::string name;
    bool name_cut;
  } cases[] = {
      {"a missing file", failure_of([] { report_host_error(ENOENT, "data.txt"); }), RunFailure::Kind::io,
       "File not found", 1032, 10, "File not found error in file data.txt", "data.txt", false},
      {"a name with a terminal escape, shown escaped",
       failure_of([] { report_io_failure(CLASS_DATA_FORMAT, CODE_DATA_FORMAT, "a\x1b]0;b"); }),
       RunFailure::Kind::io, "Data format", 1236, 14, "Data format error in file a^[]0;b", "a\x1b]0;b",
       false},
      {"a name refused for its length: its first 64 characters and the cut",
       failure_of([&] { refuse_long_name(long_name); }), RunFailure::Kind::io, "File name", 1027, 7,
       "File name error in file " + std::string(64, 'a') + "...", std::string(64, 'a'), true},
      {"an arithmetic fault", failure_of([] { report_arithmetic_fault(FAULT_SQRT_NEGATIVE); }),
       RunFailure::Kind::arithmetic, "", 2104, 0, "SQRT of negative argument", "", false},
      {"a refused series",
       failure_of([] { refuse_series("Too few data points: N=2, at least 3 are needed"); }),
       RunFailure::Kind::refusal, "", 0, 0, "Too few data points: N=2, at least 3 are needed", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FailureParts parts = failure_parts(c.failure);
    EXPECT_EQ(parts.kind, c.kind);
    EXPECT_EQ(parts.class_text, c.class_text);
    EXPECT_EQ(parts.code, c.code);
    EXPECT_EQ(parts.status, c.status);
    EXPECT_EQ(parts.message.view(), c.message);
    EXPECT_EQ(failure_message(c.failure).view(), c.message);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.name_cut, c.name_cut);

    // The block says the same: its first line is the message, and on the
    // console it follows the CR LF that opens it.
    MemoryOutput lines;
    write_failure_lines(lines, c.failure);
    EXPECT_EQ(lines.text().substr(0, lines.text().find("\r\n")), "? Error: " + c.message);
    MemoryOutput bytes;
    ConsoleOutput console(bytes);
    write_failure_block(console, c.failure);
    // Nothing is pending on this new console, yet the block still opens with CR LF.
    EXPECT_EQ(bytes.text(), "\r\n" + lines.text());
  }
}

TEST(EngineAnalyse, AFailedAnalysisLeavesNoResults) {
  Workspace workspace;
  Analysis analysis;
  const std::vector<float> t = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<float> x = {16.2f, 8.9f, 4.1f, 1.05f, 0.1f, 0.95f, 4.0f, 9.1f, 15.9f};
  const std::vector<float> with_nan = {16.2f, 8.9f, 4.1f, 1.05f, 0.1f, 0.95f, 4.0f, 9.1f, std::nanf("")};
  // The good analysis comes first so that there are results to lose; on an Analysis never filled,
  // the checks after fail() could pass without anything having been cleared. Workspace and
  // analysis are shared by both calls, so the second one also shows that a failed analysis does
  // not spoil the next.
  const auto analysed_then = [&](auto&& fail) {
    analyse(t, x, workspace, analysis);
    EXPECT_TRUE(analysis.complete());
    fail();
    EXPECT_FALSE(analysis.complete());
    EXPECT_EQ(analysis.level_count(), 0);
    EXPECT_TRUE(analysis.series_t().empty());
  };
  analysed_then([&] { EXPECT_THROW(analyse(t, with_nan, workspace, analysis), std::invalid_argument); });
  analysed_then([&] {
    // Two points are one fewer than the 3 needed. This comes as a RunFailure of kind refusal, not
    // as std::invalid_argument.
    const RunFailure refusal = failure_of([&] {
      analyse(std::span<const float>(t).first(2), std::span<const float>(x).first(2), workspace, analysis);
    });
    EXPECT_EQ(failure_parts(refusal).kind, RunFailure::Kind::refusal);
  });
}

}  // namespace
}  // namespace kav::engine
