// SPDX-License-Identifier: MIT
// kav-import's parts, one table each (time stamps: test_import_stamps.cpp): t - OFFSET on
// the decimal texts and the automatic offset, one JSON line, the likely cause
// of a cell that is not a number, and the running median that finds a dip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "import/decimal_offset.h"
#include "import/json_line.h"
#include "import/number_cause.h"
#include "import/precision_check.h"
#include "import/row_selection.h"
#include "import/table_number.h"

namespace kav::import {
namespace {

TEST(ImportTimeOffset, ExactDifferenceOfTheTexts) {
  struct Case {
    const char* value;
    const char* offset;
    const char* difference;
  } cases[] = {
      {"1700000142.25", "1700000000", "142.25"},
      {"1700000000", "1700000000", "0"},
      {"60000.12345", "60000", "0.12345"},
      {"5", "10", "-5"},
      {"-2.5", "1", "-3.5"},
      {"-2.5", "-3", "0.5"},
      {"1.7E9", "1700000000", "0"},
      {"2.460000123D6", "2460000", "0.123"},
      {"0.001", "1e-3", "0"},
      {"1e2", "0.5", "99.5"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> difference = subtract_decimal(c.value, c.offset);
    ASSERT_TRUE(difference.has_value()) << c.value;
    EXPECT_EQ(*difference, c.difference) << c.value << " - " << c.offset;
  }
  // More characters than kav reads in one value.
  EXPECT_FALSE(subtract_decimal("1e38", "1e-100").has_value());
}

TEST(ImportSampleTime, StartPlusNTimesIncrementExactly) {
  struct Case {
    const char* start;
    const char* increment;
    std::uint32_t n;
    const char* t;
  } cases[] = {
      {"12.5", "0.002", 0, "12.5"},
      {"12.5", "0.002", 199, "12.898"},
      {"-1.000000e-01", "1.00E-03", 100, "0"},
      {"0", "1e-9", 4000000000u, "4"},  // n × the increment's digits past 32 bits
      {"5", "-0.25", 3, "4.25"},
      {"1.5D2", "0", 9, "150"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> t = add_multiple_decimal(c.start, c.increment, c.n);
    ASSERT_TRUE(t.has_value()) << c.start;
    EXPECT_EQ(*t, c.t) << c.start << " + " << c.n << " x " << c.increment;
  }
  EXPECT_FALSE(add_multiple_decimal("1e38", "1e-100", 1).has_value());
}

// The power of ten lies strictly above the range, and the digits of t below it are cut. A range of
// 299 gives 1000, so 1700000142 becomes 1700000000; a range of 0.5 gives 1, so just the fraction
// goes. The cut is towards zero: rounding down would turn -1700000142 into -1700001000.
TEST(ImportTimeOffset, AutomaticIsTheFirstTCutBelowThePowerAboveTheRange) {
  EXPECT_EQ(automatic_offset("1700000142", 299.0L), "1700000000");
  EXPECT_EQ(automatic_offset("1700000142", 1000.0L), "1700000000");  // 10^4 above a range of 1000
  EXPECT_EQ(automatic_offset("60000.12345", 0.5L), "60000");
  EXPECT_EQ(automatic_offset("2460123.75", 12.0L), "2460100");
  EXPECT_EQ(automatic_offset("-1700000142", 299.0L), "-1700000000");
  EXPECT_EQ(automatic_offset("142.5", 299.0L), "0");  // nothing to take away
  EXPECT_EQ(automatic_offset("1.7e9", 9.0L), "1700000000");
}

TEST(ImportJsonLine, MembersKindsAndColumns) {
  JsonLine line;
  ASSERT_TRUE(line.parse(
      R"({"t": 0.5, "x":-1.25E-3, "unit": "V\u00b5\"", "ok": true, "n": null, "tags": [1, {"a": [2]}]})"));
  ASSERT_EQ(line.members.size(), 6u);
  EXPECT_EQ(line.members[0].key, "t");
  EXPECT_EQ(line.members[0].value, "0.5");
  // Columns count from 1 and point at the value, not the key: the brace is 1, the quoted key 2 to
  // 4, the colon 5, the blank 6.
  EXPECT_EQ(line.members[0].column, 7);
  EXPECT_EQ(line.members[1].value, "-1.25E-3");
  EXPECT_EQ(line.members[1].kind, JsonMember::Kind::number);
  EXPECT_EQ(line.members[2].value, "V\xC2\xB5\"");
  EXPECT_EQ(line.members[2].kind, JsonMember::Kind::string);
  EXPECT_EQ(line.members[3].kind, JsonMember::Kind::boolean);
  EXPECT_EQ(line.members[4].kind, JsonMember::Kind::null);
  EXPECT_EQ(line.members[5].kind, JsonMember::Kind::nested);
  EXPECT_EQ(line.find("x"), &line.members[1]);
  EXPECT_EQ(line.find("y"), nullptr);

  // The column is that of the first character that cannot stand where it is: the brace after the
  // comma at 9, the 1 in place of a colon at 6. A string left open has no such character, so its
  // column is 13, one past the 12 characters of the text.
  struct Bad {
    const char* text;
    int column;
  } bad[] = {
      {"[1, 2]", 1}, {R"({"t": 1,})", 9}, {R"({"t" 1})", 6}, {R"({"t": "open})", 13}, {R"({"t": 1} x)", 10}};
  for (const Bad& b : bad) {
    EXPECT_FALSE(line.parse(b.text)) << b.text;
    EXPECT_EQ(line.problem_column, b.column) << b.text;
  }
  // Nesting is bounded: a deep array is refused, not a deep recursion.
  EXPECT_FALSE(line.parse("{\"t\": " + std::string(100, '[') + std::string(100, ']') + "}"));
}

// \u escapes: one code point each, a surrogate pair one beyond U+FFFF; a
// surrogate without its other half is refused where the half is missing.
TEST(ImportJsonLine, UnicodeEscapesAndSurrogatePairs) {
  struct Good {
    const char* text;
    const char* key;
  } good[] = {
      {R"({"\u0041": 1})", "A"},
      {R"({"\u00e9": 1})", "\xC3\xA9"},
      {R"({"\u20AC": 1})", "\xE2\x82\xAC"},
      {R"({"\ud83d\ude00": 1})", "\xF0\x9F\x98\x80"},  // U+1F600
      {R"({"\uD800\uDC00": 1})", "\xF0\x90\x80\x80"},  // U+10000, the first pair
      {R"({"\udbff\udfff": 1})", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last
      {R"({"a\ud83d\ude00,x": 1})", "a\xF0\x9F\x98\x80,x"},
      {R"({"\ufffd": 1})", "\xEF\xBF\xBD"},
  };
  JsonLine line;
  for (const Good& g : good) {
    ASSERT_TRUE(line.parse(g.text)) << g.text << ": " << line.problem;
    EXPECT_EQ(line.members.at(0).key, g.key) << g.text;
  }
  struct Bad {
    const char* text;
    int column;
    const char* problem;
  } bad[] = {
      {R"({"\ud83d": 1})", 9, "a low surrogate \\udc00 to \\udfff after the high one"},
      {R"({"\ud83dx": 1})", 9, "a low surrogate \\udc00 to \\udfff after the high one"},
      {R"({"\ud83d\u0041": 1})", 9, "a low surrogate \\udc00 to \\udfff after the high one"},
      {R"({"\ud83d\ud83d": 1})", 9, "a low surrogate \\udc00 to \\udfff after the high one"},
      {R"({"\ude00": 1})", 3, "a high surrogate \\ud800 to \\udbff before this low one"},
      {R"({"x": "ab\udfff"})", 10, "a high surrogate \\ud800 to \\udbff before this low one"},
      {R"({"\ud83d\u12": 1})", 13, "four hexadecimal digits after \\u"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(line.parse(b.text)) << b.text;
    EXPECT_EQ(line.problem_column, b.column) << b.text;
    EXPECT_EQ(line.problem, "not JSON here: " + std::string(b.problem) + " was expected") << b.text;
  }
}

TEST(ImportNumberCause, TheLikelyCauseOfACellNotRead) {
  struct Case {
    const char* cell;
    bool decimal_comma;
    const char* cause_starts;  // "" for none
  } cases[] = {
      {"1.003,5", true, "a thousands separator \".\""},
      {"1,003.5", true, "a thousands separator \",\""},
      {"12\xC2\xA0"
       "345",
       false, "a thousands separator a no-break space"},
      {"1'234'567", false, "a thousands separator \"'\""},
      {"2,5", false, "a decimal comma"},
      {"12.5 V", false, "a unit or sign after the number"},
      {"45%", false, "a unit or sign after the number"},
      {"1.5-3", false, "an exponent without its letter: write 1.5E-3"},
      {"2024-03-04", false, "a date without a time of day"},
      {"10:22:31", false, "a time of day without a date"},
      {"NA", false, "a missing value"},
      {"-", false, "a mark for a missing value?"},
      {"abc", false, ""},
  };
  for (const Case& c : cases) {
    const std::string cause = likely_cause(c.cell, c.decimal_comma);
    if (*c.cause_starts == '\0') {
      EXPECT_EQ(cause, "") << c.cell;
    } else {
      EXPECT_EQ(cause.rfind(c.cause_starts, 0), 0u) << c.cell << ": " << cause;
    }
  }
  for (const char* missing : {"", "NaN", "nan", "NA", "n/a", "null", "None"})
    EXPECT_TRUE(is_missing_value(missing));
  for (const char* present : {"0", "-", "NAN1", "inf"}) EXPECT_FALSE(is_missing_value(present));
}

TEST(ImportRowSelection, OneOutlierDoesNotDecideWhereTheDipIs) {
  std::vector<float> x(2000);
  // A parabola with its lowest value 0 at index 1500. On it index 100 would be 1960, and its
  // neighbours stay near that, so a median over them passes by the single low value set there.
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = static_cast<float>((static_cast<double>(i) - 1500.0) * (static_cast<double>(i) - 1500.0) / 1000.0);
  x[100] = -50.0f;  // one outlier, far lower than the dip
  EXPECT_EQ(lowest_running_median(x), 1500u);
  x[1499] = x[1501] = -60.0f;  // two neighbours low with it: that is the dip
  x[1500] = -70.0f;
  // In a window of three the medians at 1499, 1500 and 1501 would be -60 alike, so this also fixes
  // which of equal medians wins: the index whose own value is lowest.
  EXPECT_EQ(lowest_running_median(x), 1500u);
  EXPECT_EQ(lowest_running_median({3.0f}), 0u);
  EXPECT_EQ(lowest_running_median({3.0f, 1.0f, 2.0f}), 1u);
}

TEST(ImportRowSelection, WindowsAndTheRefusalThatKeepsTheDip) {
  std::vector<SelectableRow> rows(2000);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i] = SelectableRow{
        static_cast<int>(i) + 2, static_cast<long double>(i) / 100.0L,
        static_cast<float>((static_cast<double>(i) - 1500.0) * (static_cast<double>(i) - 1500.0))};
  }
  ImportOptions options;
  SelectionResult all = select_rows(rows, options, 2000);
  ASSERT_TRUE(all.problem.has_value());
  EXPECT_EQ(all.problem->line, 514);
  EXPECT_EQ(all.problem->message,
            "2000 rows, and kav reads at most 512 pairs: --trim-to-dip --every 2 the 997 rows of the dip "
            "(lines 1004 to 2000), every 2nd of them, --around-minimum 512 the 512 rows around the lowest x "
            "(line 1502); --every 4 keeps the whole record (every 4th row) but thins the dip alike");

  options.trim_margin = 0.1f;  // asked for already, and still too many: not named again
  SelectionResult trimmed = select_rows(rows, options, 2000);
  ASSERT_TRUE(trimmed.problem.has_value());
  EXPECT_EQ(trimmed.problem->message.rfind(
                "997 rows left, and kav reads at most 512 pairs: --around-minimum 512", 0),
            0u)
      << trimmed.problem->message;
  options.trim_margin.reset();

  options.around_minimum = 512;
  SelectionResult around = select_rows(rows, options, 2000);
  ASSERT_FALSE(around.problem.has_value());
  ASSERT_EQ(around.taken.size(), 512u);
  EXPECT_EQ(around.taken.front(), 1500u - 256u);
  EXPECT_EQ(around.taken.back(), 1500u + 255u);

  options.around_minimum = 0;
  options.range_low = "14.995";
  options.range_high = "15.03";
  options.every = 2;
  SelectionResult window = select_rows(rows, options, 2000);
  ASSERT_FALSE(window.problem.has_value());
  EXPECT_EQ(window.taken, (std::vector<std::size_t>{1500, 1502}));
  EXPECT_EQ(window.description, "t from 14.995 to 15.03; every 2nd row");
}

// A box dip of `width` rows at 1190 in 2000 rows: the dip the rule finds is
// its rows and the baseline row on each side.
std::vector<SelectableRow> box_dip(std::size_t width) {
  std::vector<SelectableRow> rows(2000);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool in_dip = i >= 1190 && i < 1190 + width;
    rows[i] =
        SelectableRow{static_cast<int>(i) + 2, static_cast<long double>(i) / 100.0L, in_dip ? 0.0f : 1.0f};
  }
  return rows;
}

// --every K thins a dip of fewer than 8 × K rows to too few of its own:
// said, with its rows and lines, and named in the refusal of a long record
// after the options that keep the dip whole.
TEST(ImportRowSelection, EveryOnANarrowDip) {
  ImportOptions options;
  options.every = 4;
  const SelectionResult narrow = select_rows(box_dip(29), options, 2000);  // 31 rows: fewer than 32
  ASSERT_FALSE(narrow.problem.has_value());
  EXPECT_EQ(narrow.thinned_dip_rows, 31);
  EXPECT_EQ(narrow.thinned_dip_from, 1191);
  EXPECT_EQ(narrow.thinned_dip_to, 1221);
  EXPECT_EQ(select_rows(box_dip(30), options, 2000).thinned_dip_rows, 0);  // 32 rows: enough
  options.every = 1;
  EXPECT_EQ(select_rows(box_dip(4), options, 2000).thinned_dip_rows, 0);  // every row kept

  const SelectionResult refused = select_rows(box_dip(20), ImportOptions{}, 2000);
  ASSERT_TRUE(refused.problem.has_value());
  EXPECT_EQ(
      refused.problem->message,
      "2000 rows, and kav reads at most 512 pairs: --trim-to-dip keeps the 32 rows of the dip (lines 1186 "
      "to 1217), --around-minimum 512 the 512 rows around the lowest x (line 1192); --every 4 keeps the "
      "whole record (every 4th row) but thins the dip alike: 6 of its 22 rows (lines 1191 to 1212) would "
      "be left");
}

// --trim-to-dip on Unix times a half second apart, which single precision
// cannot tell apart as they are: the rule sees them from the first row on.
TEST(ImportRowSelection, TrimToDipOnTimesThatFloatCannotHold) {
  std::vector<SelectableRow> rows(2000);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool in_dip = i >= 1190 && i < 1210;  // a box dip: its edges stay where they are
    rows[i] = SelectableRow{static_cast<int>(i) + 1, 1.7e9L + static_cast<long double>(i) / 2.0L,
                            in_dip ? 0.0f : 1.0f};
  }
  ImportOptions options;
  options.trim_margin = 0.0f;
  SelectionResult dip = select_rows(rows, options, 2000);
  ASSERT_FALSE(dip.problem.has_value());
  ASSERT_FALSE(dip.taken.empty());
  // The last baseline row before the bottom (1189) and the first after it
  // (1210): 22 rows, widened by 5 on each side to the 32 kept at least.
  EXPECT_EQ(dip.taken.front(), 1184u);
  EXPECT_EQ(dip.taken.back(), 1215u);
  EXPECT_EQ(dip.description,
            "the dip and 0 of its width on each side, widened to 32 rows, lines 1185 to 1216");
  options.trim_margin = 0.5f;  // 21 rows wide: 10.5 more on each side
  const SelectionResult wider = select_rows(rows, options, 2000);
  EXPECT_EQ(wider.taken.front(), 1179u);
  EXPECT_EQ(wider.taken.back(), 1220u);
}

}  // namespace
}  // namespace kav::import

namespace kav::import {
namespace {

// A series of the given t texts (x all 1), as the conversion leaves it.
std::unique_ptr<ImportedSeries> series_of(const std::vector<std::string>& t) {
  auto series = std::make_unique<ImportedSeries>();
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Elements are set by index before count is known to the series, so the list must fit its
    // storage. The texts are kept in t_cells beside the numbers, which lets a check set what was
    // written against what was read.
    series->t[i] = read_table_number(t[i], false);
    series->x[i] = read_table_number("1", false);
    series->line[i] = static_cast<int>(i) + 2;
    series->t_cells.push_back(t[i]);
  }
  series->count = static_cast<std::int32_t>(t.size());
  return series;
}

TEST(ImportPrecision, DistinctTThatBecomeOneFloat) {
  // Near 1.7e9 floats are 128 apart, and 1700000000 is one of them. The next two texts fall back
  // onto it, 1700000100 goes to 1700000128 and 1700000200 to 1700000256, so five texts leave three
  // values. The merged pair is given by indices from 0.
  const auto unix_times = series_of({"1700000000", "1700000001", "1700000002", "1700000100", "1700000200"});
  const PrecisionLoss loss = check_precision(*unix_times);
  EXPECT_TRUE(loss.lost);
  EXPECT_EQ(loss.distinct_written, 5);
  EXPECT_EQ(loss.distinct_read, 3);
  EXPECT_EQ(loss.merged_first, 0);
  EXPECT_EQ(loss.merged_second, 1);
  // Equal as written is no loss (that is the duplicate warning's).
  EXPECT_FALSE(check_precision(*series_of({"1", "1", "2", "3"})).lost);
}

TEST(ImportPrecision, AMoveOfMoreThanAThousandthOfTheMedianStep) {
  // Near 1e6 floats are 0.0625 apart: 1000000.03 is read as 1000000.0, 0.03
  // away. That is more than 1/1000 of a step of 20 (0.02), less than 1/1000
  // of a step of 40 (0.04).
  const auto step_20 = series_of({"1000000.03", "1000020.03", "1000040.03"});
  const PrecisionLoss moved = check_precision(*step_20);
  EXPECT_TRUE(moved.lost);
  // -1 says that no two values fell together: the loss reported here is the move alone.
  EXPECT_EQ(moved.merged_first, -1);
  EXPECT_NEAR(static_cast<double>(moved.moved_by), 0.03, 1e-9);
  EXPECT_NEAR(static_cast<double>(moved.median_step), 20.0, 1e-9);
  EXPECT_FALSE(check_precision(*series_of({"1000000.03", "1000040.03", "1000080.03"})).lost);
  // Values a float holds exactly never move.
  EXPECT_FALSE(check_precision(*series_of({"60000.5", "60000.75", "60001"})).lost);
}

}  // namespace
}  // namespace kav::import
