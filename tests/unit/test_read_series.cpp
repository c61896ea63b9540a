// SPDX-License-Identifier: MIT
// The series read statement: layouts, separators and nulls, repeat counts,
// the slash, the end of the data, the capacity of 1024 values, the console's
// line ends, and every fault with the file it names.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/memory_streams.h"
#include "common/run_failure.h"
#include "series/read_series.h"

namespace kav {
namespace {

constexpr std::string_view LABEL = "SERIES.DAT";
// Every destination holds this before a read, so that a null (which keeps
// the value) is told apart from a stored zero.
constexpr float KEEP = -99.0f;

// Counts the bytes read, so that tests can tell where reading stopped.
class CountingInput final : public ByteInput {
 public:
  explicit CountingInput(std::string_view bytes) : bytes_(bytes) {}
  int read_byte() override {
    ++count_;
    return bytes_.read_byte();
  }
  int count() const { return count_; }

 private:
  MemoryInput bytes_;
  int count_ = 0;
};

struct SeriesRead {
  std::int32_t point_count = -1;
  PointArray series_t;
  PointArray series_x;

  // Item k in reading order: t(1), x(1), t(2), ...
  float item(int k) const { return k % 2 == 1 ? series_t((k + 1) / 2) : series_x(k / 2); }
};

struct Fault {
  int failure_class;
  int code;
  std::string label;
};

// Reads text; a fault, if any, lands in fault and the arrays show what was
// stored before it.
struct Outcome {
  SeriesRead read;
  std::optional<Fault> fault;
};

void read_into(ByteInput& input, LineEnding line_ending, Outcome& outcome) {
  outcome.read.series_t.fill(KEEP);
  outcome.read.series_x.fill(KEEP);
  try {
    outcome.read.point_count =
        read_series(input, line_ending, LABEL, outcome.read.series_t, outcome.read.series_x);
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.kind(), RunFailure::Kind::io);
    outcome.fault = Fault{failure.failure_class(), failure.code(), std::string(failure.text())};
  }
}

Outcome read_text(std::string_view text, LineEnding line_ending = LineEnding::crlf) {
  MemoryInput input(text);
  Outcome outcome;
  read_into(input, line_ending, outcome);
  return outcome;
}

std::string visible(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (static_cast<unsigned char>(c) < 32) {
      shown += "\\x" + std::to_string(static_cast<unsigned char>(c));
    } else {
      shown += c;
    }
  }
  return shown;
}

// The items a text fills, in reading order, and the point count; every item
// after the listed ones must still hold KEEP.
struct ReadCase {
  std::string_view text;
  std::vector<float> items;
  std::int32_t point_count;
};

void expect_reads(std::initializer_list<ReadCase> cases, LineEnding line_ending = LineEnding::crlf) {
  for (const ReadCase& c : cases) {
    SCOPED_TRACE("text \"" + visible(c.text) + "\"");
    const Outcome outcome = read_text(c.text, line_ending);
    ASSERT_FALSE(outcome.fault.has_value()) << "code " << outcome.fault->code;
    EXPECT_EQ(outcome.read.point_count, c.point_count);
    const int listed = static_cast<int>(c.items.size());
    for (int k = 1; k <= listed; ++k) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(outcome.read.item(k)),
                std::bit_cast<std::uint32_t>(c.items[static_cast<std::size_t>(k - 1)]))
          << "item " << k << " is " << outcome.read.item(k);
    }
    for (int k = listed + 1; k <= listed + 4 && k <= SERIES_ITEM_COUNT; ++k) {
      EXPECT_EQ(outcome.read.item(k), KEEP) << "item " << k << " was written";
    }
  }
}

struct FaultCase {
  std::string_view text;
  int failure_class;
  int code;
};

void expect_faults(std::initializer_list<FaultCase> cases, LineEnding line_ending = LineEnding::crlf) {
  for (const FaultCase& c : cases) {
    SCOPED_TRACE("text \"" + visible(c.text) + "\"");
    const Outcome outcome = read_text(c.text, line_ending);
    ASSERT_TRUE(outcome.fault.has_value()) << "point_count " << outcome.read.point_count;
    EXPECT_EQ(outcome.fault->failure_class, c.failure_class);
    EXPECT_EQ(outcome.fault->code, c.code);
    EXPECT_EQ(outcome.fault->label, LABEL);
  }
}

// count values "1 2 3 ...", one pair per CR LF line.
std::string numbered_pairs(int pair_count) {
  std::string text;
  for (int i = 1; i <= pair_count; ++i) {
    text += std::to_string(2 * i - 1) + " " + std::to_string(2 * i) + "\r\n";
  }
  return text;
}

TEST(ReadSeriesLayout, AnyMixOfLinesGivesTheSamePairs) {
  const std::vector<float> pairs = {1.0f, 2.0f, 3.0f, 4.0f};
  expect_reads({{"1.0 2.0 3.0 4.0\r\n", pairs, 2},
                {"1.0\r\n2.0\r\n3.0\r\n4.0\r\n", pairs, 2},
                {"1.0 2.0\r\n3.0 4.0\r\n", pairs, 2},
                {"\r\n\r\n   1.0\t2.0   \r\n\r\n\t3.0 4.0\t\r\n  \r\n", pairs, 2},
                {"1.0 2.0\r\n3.0 4.0", pairs, 2},        // no final line end
                {"1.0 2.0\r\n3.0 4.0\x1a", pairs, 2}});  // byte 26 right after the last value
}

TEST(ReadSeriesSeparators, CommasBlanksAndNulls) {
  expect_reads({
      {"1,2", {1.0f, 2.0f}, 1},
      {"1 , 2", {1.0f, 2.0f}, 1},
      {"1\r\n,2", {1.0f, 2.0f}, 1},
      {"1 ,\r\n 2", {1.0f, 2.0f}, 1},
      {"1,,2", {1.0f, KEEP, 2.0f}, 1},
      {"1, ,2", {1.0f, KEEP, 2.0f}, 1},
      {"1 , , 2", {1.0f, KEEP, 2.0f}, 1},
      {"1,\r\n,2", {1.0f, KEEP, 2.0f}, 1},  // a comma ending a line and one starting the next
      {",5", {KEEP, 5.0f}, 1},              // a leading comma makes t(1) null
      {"  \r\n ,5", {KEEP, 5.0f}, 1},
      {",,", {KEEP, KEEP}, 1},
      {"1 2,", {1.0f, 2.0f}, 1},  // a trailing comma gives no further null
      {"1 2,  \r\n\r\n", {1.0f, 2.0f}, 1},
      {"(5)", {5.0f}, 0},
      {"( 5 ) (\r\n6)", {5.0f, 6.0f}, 1},
      {"(5),6", {5.0f, 6.0f}, 1},
      {"()", {KEEP}, 0},
  });
}

TEST(ReadSeriesRepeatCounts, ServeOneFieldToSeveralItems) {
  expect_reads({
      {"3*1.5", {1.5f, 1.5f, 1.5f}, 1},
      {"2* 5", {KEEP, KEEP, 5.0f}, 1},  // r* before a blank gives r nulls
      {"2*,5", {KEEP, KEEP, 5.0f}, 1},
      {"1 2*\r\n5", {1.0f, KEEP, KEEP, 5.0f}, 2},
      {"+2*4", {4.0f, 4.0f}, 1},
      {"1*7 8", {7.0f, 8.0f}, 1},
      {"16#A*1.5", std::vector<float>(10, 1.5f), 5},
      {"#a*2", std::vector<float>(10, 2.0f), 5},  // "#" alone is base 16
      {"2#11*7", {7.0f, 7.0f, 7.0f}, 1},
      {"36#Z*0", std::vector<float>(35, 0.0f), 17},
      {"2*(5)", {5.0f, 5.0f}, 1},
      {"3*", {KEEP, KEEP, KEEP}, 1},  // at the end of the data
      // The example of the scanner's header: a leading null, a repeat, a
      // parenthesis, and ten nulls from a base-16 count before the slash.
      {",1.5 2*-3 (4), 16#A*/",
       {KEEP, 1.5f, -3.0f, -3.0f, 4.0f, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP},
       7},
  });
  // A count beyond the remaining items just fills them all.
  const Outcome large = read_text("1 65536*2.5 9");
  ASSERT_FALSE(large.fault.has_value());
  EXPECT_EQ(large.read.point_count, MAX_POINTS);
  EXPECT_EQ(large.read.item(SERIES_ITEM_COUNT), 2.5f);
}

TEST(ReadSeriesRepeatCounts, Faults) {
  expect_faults({
      {"2*3*4", CLASS_LIST_DIRECTED, CODE_REPEATED_ASTERISK},
      {"x*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"(2*5)", CLASS_LIST_DIRECTED, CODE_MISPLACED_ASTERISK},
      {"( *5)", CLASS_LIST_DIRECTED, CODE_MISPLACED_ASTERISK},
      {"0*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"-0*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"-1*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"1.5*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"1E2*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"16#G*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"2#2*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"1#1*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"37#1*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"16#*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"65537*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},  // beyond the 16-bit counter
      {"99999999999999999999*5", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
  });
}

TEST(ReadSeriesNumbers, FieldForms) {
  expect_reads({
      {"1.5-3 2-4", {0.0015f, 2e-4f}, 1},
      {"1E2 1e2 1D2 1d2", {100.0f, 100.0f, 100.0f, 100.0f}, 2},
      {"-.5 5.", {-0.5f, 5.0f}, 1},
      {". -", {0.0f, 0.0f}, 1},  // no digit reads as zero: the items are written
      {"E5 -0", {0.0f, 0.0f}, 1},
      {"3.4028234E+38 -3.4028234E+38", {FLT_MAX, -FLT_MAX}, 1},
      {"1E-50 1e-400", {0.0f, 0.0f}, 1},
      {"1.4E-45", {std::bit_cast<float>(0x00000001u)}, 0},
      {"1.0000000596046447753906251", {1.0f}, 0},
  });
}

TEST(ReadSeriesNumbers, Faults) {
  expect_faults({
      {"1.5+3", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
      {"(1,2)", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},  // the comma stays in the field
      {"1 2 abc", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
      {"1)", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
      {"3.4028235E+38", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
      {"1E39", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
      {"-1E39", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
      {"1e400", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
      {"'abc'", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"1 'it''s' 2", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"''", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
      {"2*'a, b'", CLASS_LIST_DIRECTED, CODE_BAD_REPEAT_OR_TEXT},
  });
}

TEST(ReadSeriesLineEnds, StrayCrAndLfAreDataFormatOnDisk) {
  expect_faults({
      {"1 2\n3 4\n", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},  // LF-only line ends
      {"1\n", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
      {"1 2\r3 4\r", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},  // CR-only line ends
      {"1\r", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
      {"1 2\r\r\n", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
      {"1 2\n\r\n", CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
  });
}

TEST(ReadSeriesEndOfData, CountsCompletePairsOnly) {
  expect_reads({
      {"", {}, 0},
      {"  \r\n\r\n\t \r\n", {}, 0},
      {"\x1a"
       "1 2",
       {},
       0},
      {"1 2 3 4 5", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, 2},  // t(3) gets the fifth value
      {"1 2\x1a"
       "3 4",
       {1.0f, 2.0f},
       1},  // byte 26 in the middle of a line
      {"1 2 3\x1a\r\n4", {1.0f, 2.0f, 3.0f}, 1},
      {"1 2 (3", {1.0f, 2.0f}, 1},    // an open parenthesis at the end
      {"1 2 'abc", {1.0f, 2.0f}, 1},  // a quoted text still open at the end
      {"1 2 'abc\r\n", {1.0f, 2.0f}, 1},
  });
  std::string values;
  for (int v = 1; v <= 21; ++v) values += std::to_string(v) + (v % 4 == 0 ? "\r\n" : " ");
  const Outcome odd = read_text(values);
  ASSERT_FALSE(odd.fault.has_value());
  EXPECT_EQ(odd.read.point_count, 10);
  EXPECT_EQ(odd.read.series_t(11), 21.0f);
  EXPECT_EQ(odd.read.series_x(11), KEEP);
}

TEST(ReadSeriesEndOfData, ByteTwentySixEndsReading) {
  CountingInput input(
      "1 2\x1a"
      "garbage");
  Outcome outcome;
  read_into(input, LineEnding::crlf, outcome);
  EXPECT_EQ(outcome.read.point_count, 1);
  EXPECT_EQ(input.count(), 4);
}

TEST(ReadSeriesCapacity, AtMostMaxPointsPairs) {
  const std::string exactly = numbered_pairs(MAX_POINTS);
  const Outcome full = read_text(exactly);
  ASSERT_FALSE(full.fault.has_value());
  EXPECT_EQ(full.read.point_count, MAX_POINTS);
  EXPECT_EQ(full.read.series_t(MAX_POINTS), 1023.0f);
  EXPECT_EQ(full.read.series_x(MAX_POINTS), 1024.0f);

  // 600 pairs: reading stops at the line end of the 1024th value, so the
  // rest (even a bad field) is never read.
  const std::string more = exactly + "x y\r\n" + numbered_pairs(88);
  CountingInput input(more);
  Outcome outcome;
  read_into(input, LineEnding::crlf, outcome);
  ASSERT_FALSE(outcome.fault.has_value());
  EXPECT_EQ(outcome.read.point_count, MAX_POINTS);
  EXPECT_EQ(input.count(), static_cast<int>(exactly.size()));

  // The 1024th value ended by a blank: the rest of its line is not read.
  std::string one_line;
  for (int v = 1; v <= SERIES_ITEM_COUNT; ++v) one_line += std::to_string(v) + " ";
  const std::string long_line_text = one_line + "oops\r\n";
  CountingInput long_line(long_line_text);
  read_into(long_line, LineEnding::crlf, outcome);
  ASSERT_FALSE(outcome.fault.has_value());
  EXPECT_EQ(outcome.read.point_count, MAX_POINTS);
  EXPECT_EQ(long_line.count(), static_cast<int>(one_line.size()));
}

TEST(ReadSeriesSlash, EndsTheListAndCountsItemsBeforeIt) {
  expect_reads({
      {"1.0 2.0 / 3.0 4.0", {1.0f, 2.0f}, 1},
      {"1.0 2.0/", {1.0f, 2.0f}, 1},
      {"1 2 3/ 4", {1.0f, 2.0f, 3.0f}, 1},  // the value before the slash is delivered
      {"3*5/", {5.0f, 5.0f, 5.0f}, 1},      // repeated items count
      {"1,,/", {1.0f, KEEP}, 1},            // an explicit null counts
      {"1 3*/", {1.0f, KEEP, KEEP, KEEP}, 2},
      {"1,/", {1.0f}, 0},  // the slash's own null does not count
      {"/", {}, 0},
      {"1 2 3 4 /\r\nx", {1.0f, 2.0f, 3.0f, 4.0f}, 2},
  });
  CountingInput input("1.0 2.0 / 3.0 4.0\r\n");
  Outcome outcome;
  read_into(input, LineEnding::crlf, outcome);
  EXPECT_EQ(outcome.read.point_count, 1);
  EXPECT_EQ(input.count(), 9);  // up to the slash; nothing after it
}

TEST(ReadSeriesFieldCapacity, LongestFieldAndOneMore) {
  std::string longest(VALUE_FIELD_CAPACITY - 3, '0');
  longest.append("1.5 2");
  expect_reads({{longest, {1.5f, 2.0f}, 1}});

  std::string too_long(VALUE_FIELD_CAPACITY + 1, '0');
  too_long.front() = '1';
  std::string quoted_too_long(VALUE_FIELD_CAPACITY + 2, 'a');
  quoted_too_long.front() = '\'';
  quoted_too_long.push_back('\'');
  expect_faults({{too_long, CLASS_DATA_FORMAT, CODE_DATA_FORMAT},
                 {quoted_too_long, CLASS_DATA_FORMAT, CODE_DATA_FORMAT}});

  // The fault comes with the 133rd character of the field, not at its end.
  std::string text(2, ' ');
  text.append(too_long).append(50, '0');
  CountingInput input(text);
  Outcome outcome;
  read_into(input, LineEnding::crlf, outcome);
  ASSERT_TRUE(outcome.fault.has_value());
  EXPECT_EQ(input.count(), 2 + VALUE_FIELD_CAPACITY + 1);
}

TEST(ReadSeriesFaults, NothingIsStoredAfterAFault) {
  for (const std::string_view text : {"1 2 3 abc 5 6", "1 2 3 1E39 5 6", "1 2 3 2*3*4 5 6", "1 2 3 'a' 5"}) {
    SCOPED_TRACE(text);
    const Outcome outcome = read_text(text);
    ASSERT_TRUE(outcome.fault.has_value());
    EXPECT_EQ(outcome.read.item(3), 3.0f);
    EXPECT_EQ(outcome.read.item(4), KEEP);
    EXPECT_EQ(outcome.read.item(5), KEEP);
  }
}

TEST(ReadSeriesConsole, LfAndCrLfBothEndLines) {
  const std::vector<float> pairs = {1.0f, 2.0f, 3.0f, 4.0f};
  expect_reads({{"1 2\n3 4\n", pairs, 2},
                {"1 2\r\n3 4\r\n", pairs, 2},
                {"1 2\n3 4", pairs, 2},
                {"1 2\n3 4\x1a"
                 "5 6\n",
                 pairs, 2}},
               LineEnding::lf);
  expect_faults(
      {{"1\r2\n", CLASS_DATA_FORMAT, CODE_DATA_FORMAT}, {"1 2\r", CLASS_DATA_FORMAT, CODE_DATA_FORMAT}},
      LineEnding::lf);
}

// On the console the next reply must start on the next line: after a normal
// end the rest of the current line is consumed, and no more.
TEST(ReadSeriesConsole, RestOfTheLineIsConsumedAfterANormalEnd) {
  struct ConsoleCase {
    std::string text;
    std::int32_t point_count;
  };
  std::string full_line;
  for (int v = 1; v <= SERIES_ITEM_COUNT; ++v) full_line += std::to_string(v) + " ";
  const ConsoleCase cases[] = {
      {"1 2 / 3 4\nN", 1},
      {"1 2/\r\nN", 1},
      {"1 2\n/\nN", 1},
      {full_line + "extra\nN", MAX_POINTS},
      {full_line + "\nN", MAX_POINTS},
      {full_line.substr(0, full_line.size() - 1) + "\nN", MAX_POINTS},  // the line end ended the last value
      {numbered_pairs(MAX_POINTS) + "N", MAX_POINTS},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(visible(c.text.substr(c.text.size() > 20 ? c.text.size() - 20 : 0)));
    CountingInput input(c.text);
    Outcome outcome;
    read_into(input, LineEnding::lf, outcome);
    ASSERT_FALSE(outcome.fault.has_value());
    EXPECT_EQ(outcome.read.point_count, c.point_count);
    EXPECT_EQ(input.read_byte(), 'N');
  }
}

// A byte 26 on the console ends the data and the rest of its line, its line
// end included, like a slash: on a line of its own, after a value, or in the
// rest of a line that a slash has ended.
TEST(ReadSeriesConsole, ByteTwentySixEndsTheRestOfItsLine) {
  const std::string_view cases[] = {
      "1 2\n\x1a\nN",
      "1 2\n\x1a\r\nN",
      "1 2\n\x1a"
      "skipped\nN",
      "1 2 \x1a 3 4\nN",
      "1 2 3\x1a"
      "4\nN",
      "1 2 / 3 \x1a 4\nN",
  };
  for (const std::string_view text : cases) {
    SCOPED_TRACE(visible(text));
    CountingInput input(text);
    Outcome outcome;
    read_into(input, LineEnding::lf, outcome);
    ASSERT_FALSE(outcome.fault.has_value());
    EXPECT_EQ(outcome.read.point_count, 1);
    EXPECT_EQ(input.read_byte(), 'N');
  }
}

}  // namespace
}  // namespace kav
