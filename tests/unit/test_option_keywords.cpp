// SPDX-License-Identifier: MIT
// The importer's messages as kav-import says them and as read_table says
// them: every option they name in keyword form, its value as Python writes
// it, and the quoted text of a cell untouched.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/table_import.h"
#include "import/table_options.h"

namespace kav::import {
namespace {

TEST(OptionKeywords, EveryMessageOfTheReaderInBothForms) {
  struct Case {
    const char* command_line;
    const char* keywords;
  } cases[] = {
      // Cells and rows.
      {"empty cell in column 2: kav would read no value there and pair every later value wrongly "
       "(without --keep-missing the row is dropped)",
       "empty cell in column 2: kav would read no value there and pair every later value wrongly "
       "(without keep_missing=True the row is dropped)"},
      {"not a number in column 2: \"n/a\" (a missing value: without --keep-missing the row is dropped)",
       "not a number in column 2: \"n/a\" (a missing value: without keep_missing=True the row is dropped)"},
      {"300 of the 400 rows lack a value in t or x, columns 1 (t) and 2 (x), the first here: are they the "
       "columns meant? --columns names others; --drop-missing drops those rows all the same",
       "300 of the 400 rows lack a value in t or x, columns 1 (t) and 2 (x), the first here: are they the "
       "columns meant? columns names others; drop_missing=True drops those rows all the same"},
      {"the series is not the record as taken (kav draws a straight line over each gap); --keep-missing "
       "refuses such a table\n",
       "the series is not the record as taken (kav draws a straight line over each gap); keep_missing=True "
       "refuses such a table\n"},
      // Where the table starts.
      {"lines 3 to 9 are not rows, --header-line N (the line of the names) or --skip N passes over them",
       "lines 3 to 9 are not rows, header_line=N (the line of the names) or skip=N passes over them"},
      {"more than 1000000 rows: --skip or a shorter export",
       "more than 1000000 rows: skip or a shorter export"},
      {"\"1\" at line 5 here (--skip N passes over the lines above the one meant)",
       "\"1\" at line 5 here (skip=N passes over the lines above the one meant)"},
      {"no row of numbers (--delimiter names the delimiter)",
       "no row of numbers (delimiter names the delimiter)"},
      {"a header of column numbers; if it is a row of data, give --header-line 0\n",
       "a header of column numbers; if it is a row of data, give header_line=0\n"},
      // Columns: a pair of numbers or names, a value in quotes, a word that is no value.
      {"one column of numbers besides the index column 1: --columns 1,2 takes the index as t",
       "one column of numbers besides the index column 1: columns=(1, 2) takes the index as t"},
      {"--columns names column 3 for both T and X", "columns names column 3 for both T and X"},
      {"--columns names \"Temp\", but there is no header line",
       "columns names \"Temp\", but there is no header line"},
      {"--columns \"1+2+3\": a stamp joins at most 2 columns, as Date+Time or 1+2",
       "columns \"1+2+3\": a stamp joins at most 2 columns, as Date+Time or 1+2"},
      {"--columns Date+Time joins cells that make no time stamp",
       "columns Date+Time joins cells that make no time stamp"},
      {"--columns Date+Time,Value reads them", "columns=('Date+Time', 'Value') reads them"},
      {"as --columns DATE+TIME,X", "as columns=(DATE+TIME, X)"},
      {"the first column of numbers (--columns names others)\n",
       "the first column of numbers (columns names others)\n"},
      // Words.
      {"dates such as \"3/4/2024\" (line 2) read month/day/year and day/month/year, and no day above 12 "
       "tells "
       "which: --date-order mdy or --date-order dmy says it",
       "dates such as \"3/4/2024\" (line 2) read month/day/year and day/month/year, and no day above 12 "
       "tells "
       "which: date_order='mdy' or date_order='dmy' says it"},
      {"\"13.03.2024 01:00\" (line 3) is no date month/day/year as --date-order mdy reads them",
       "\"13.03.2024 01:00\" (line 3) is no date month/day/year as date_order='mdy' reads them"},
      {"(a date written day/month/year: --date-order dmy reads it as a time stamp)",
       "(a date written day/month/year: date_order='dmy' reads it as a time stamp)"},
      {"no number of the table is written with a decimal comma that would tell: --decimal-mark comma reads "
       "1.000 "
       "as 1000, --decimal-mark point as 1.000",
       "no number of the table is written with a decimal comma that would tell: decimal_mark='comma' reads "
       "1.000 "
       "as 1000, decimal_mark='point' as 1.000"},
      {"not a number in column 2: \"26,5\" (a decimal comma, which --decimal-mark point does not read)",
       "not a number in column 2: \"26,5\" (a decimal comma, which decimal_mark='point' does not read)"},
      {"stamps in hours (--time-unit h)", "stamps in hours (time_unit='h')"},
      // Long records: counts, the margin after "=" or alone, the range.
      {"20000 rows, and kav reads at most 512 pairs: --trim-to-dip --every 2 the 800 rows of the dip "
       "(lines 9000 to 9799), every 2nd of them, --around-minimum 512 the 512 rows around the lowest x (line "
       "9400); --every 40 keeps the whole record (every 40th row) but thins the dip alike",
       "20000 rows, and kav reads at most 512 pairs: trim_to_dip=True, every=2 the 800 rows of the dip "
       "(lines 9000 to 9799), every 2nd of them, around_minimum=512 the 512 rows around the lowest x (line "
       "9400); every=40 keeps the whole record (every 40th row) but thins the dip alike"},
      {"too few of its rows are left to place its minimum (--trim-to-dip or --around-minimum 512 keeps it "
       "whole)",
       "too few of its rows are left to place its minimum (trim_to_dip=True or around_minimum=512 keeps it "
       "whole)"},
      {"--trim-to-dip keeps the rows of the dip, --trim-to-dip=0.3 more of them, --first 100 the first",
       "trim_to_dip=True keeps the rows of the dip, trim_to_dip=0.3 more of them, first=100 the first"},
      {"no round offset keeps them either: --range T1:T2 around the dip keeps t that it holds\n",
       "no round offset keeps them either: range=(T1, T2) around the dip keeps t that it holds\n"},
      {"--range T1:T2 or --range 0:2.5, then --detrend",
       "range=(T1, T2) or range=(0, 2.5), then detrend=True"},
      // The offset.
      {"--time-offset is for numbers: time stamps are already written as the time since the first",
       "t_offset is for numbers: time stamps are already written as the time since the first"},
      {"; --time-offset auto subtracts a round offset first and keeps them\n",
       "; t_offset='auto' subtracts a round offset first and keeps them\n"},
      {"--time-offset 1000 was subtracted", "t_offset=1000 was subtracted"},
      // What is no table option stays: a cell in quotes, another program's option, kav-import's own.
      {"not a number in column 2: \"--skip 3\" (a unit or sign after the number)",
       "not a number in column 2: \"--skip 3\" (a unit or sign after the number)"},
      {"\"a --every 4\" (line 2) and \"--drop-missing\" then --every 4",
       "\"a --every 4\" (line 2) and \"--drop-missing\" then every=4"},
      {"write the two columns out as CSV (h5dump --csv, or h5py and numpy.savetxt)",
       "write the two columns out as CSV (h5dump --csv, or h5py and numpy.savetxt)"},
      {"kav-import --check says so; x--every 2 and --everything",
       "kav-import --check says so; x--every 2 and --everything"},
  };
  for (const Case& c : cases) EXPECT_EQ(in_keyword_form(c.command_line), c.keywords) << c.command_line;
}

// The same, on refusals as the reader gives them.
TEST(OptionKeywords, RefusalsOfTablesInKeywordForm) {
  struct Case {
    const char* table;
    const char* keywords;
  } cases[] = {
      {"t,x\n1,2\n2,NaN\n3,2\n",
       "not a finite number in column 2: \"NaN\" (kav reads only finite numbers; without keep_missing=True "
       "the "
       "row is dropped)"},
      {"Zeit;Zaehler\n995;2\n1.000;3\n1.005;4\n",
       "\"1.000\" (line 3) reads as 1000 with \".\" between groups of thousands, or as 1.000 with \".\" the "
       "decimal "
       "point; no number of the table is written with a decimal comma that would tell: decimal_mark='comma' "
       "reads "
       "1.000 as 1000, decimal_mark='point' as 1.000"},
      {"Date,Value\n3/4/2024 10:00,1\n3/5/2024 10:00,2\n3/6/2024 10:00,3\n",
       "dates such as \"3/4/2024 10:00\" (line 2) read month/day/year and day/month/year, and no day above "
       "12 "
       "tells which: date_order='mdy' or date_order='dmy' says it"},
  };
  for (const Case& c : cases) {
    auto series = std::make_unique<ImportedSeries>();
    ImportOptions options;
    options.keep_missing = true;
    const std::optional<ImportProblem> problem = import_table_bytes(c.table, options, *series);
    ASSERT_TRUE(problem) << c.table;
    EXPECT_EQ(in_keyword_form(problem->message), c.keywords) << problem->message;
  }
}

// An option added to the table without its keyword would reach Python users
// in command-line words.
TEST(OptionKeywords, EveryTableOptionHasItsKeyword) {
  std::set<std::string_view> keywords;
  for (const arguments::OptionRule& rule : table_options()) {
    const OptionKeyword* const keyword = keyword_of(rule.long_name);
    ASSERT_NE(keyword, nullptr) << rule.long_name << " has no keyword in option_keywords()";
    EXPECT_TRUE(keywords.insert(keyword->keyword).second) << keyword->keyword;
    EXPECT_EQ(keyword->value == KeywordValue::flag, rule.value == arguments::ValueForm::none)
        << rule.long_name;
  }
  EXPECT_EQ(option_keywords().size(), table_options().size());
}

}  // namespace
}  // namespace kav::import
