// SPDX-License-Identifier: MIT
// kav-import's command line: its table options applied to ImportOptions,
// --check and the names, and every usage error's words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_arguments.h"
#include "kav/types.h"

namespace kav::import {
namespace {

using Action = ImportArguments::Action;

TEST(ImportArguments, OptionsFillTheImportOptions) {
  const ImportArguments parsed = parse_import_arguments({"--delimiter=;",
                                                         "t.csv",
                                                         "--columns",
                                                         "2,x",
                                                         "--header-line",
                                                         "0",
                                                         "--every=3",
                                                         "--first",
                                                         "100",
                                                         "--range",
                                                         "1:2.5",
                                                         "--time-unit",
                                                         "min",
                                                         "--drop-missing",
                                                         "--trim-to-dip=0.25",
                                                         "--detrend",
                                                         "--time-offset",
                                                         "auto",
                                                         "--date-order",
                                                         "dmy",
                                                         "--decimal-mark",
                                                         "comma",
                                                         "s.dat"});
  ASSERT_EQ(parsed.action, Action::convert) << parsed.usage_message;
  EXPECT_EQ(parsed.table, "t.csv");
  EXPECT_EQ(parsed.series, "s.dat");
  const ImportOptions& o = parsed.options;
  EXPECT_EQ(o.delimiter, Delimiter::semicolon);
  EXPECT_EQ(o.t_column->number, 2);
  EXPECT_EQ(o.x_column->name, "x");
  EXPECT_EQ(o.header_line, 0);
  EXPECT_EQ(o.every, 3);
  EXPECT_EQ(o.first_rows, 100);
  EXPECT_EQ(*o.range_low + ":" + *o.range_high, "1:2.5");
  EXPECT_EQ(o.time_unit, TimeUnit::minutes);
  EXPECT_TRUE(o.drop_missing);
  EXPECT_EQ(o.trim_margin, 0.25f);
  EXPECT_TRUE(o.detrend);
  EXPECT_EQ(o.time_offset, ImportOptions::Offset::automatic);
  EXPECT_EQ(o.date_order, DateOrder::dmy);
  EXPECT_EQ(o.decimal_mark, DecimalMark::comma);
  // --trim-to-dip's margin comes only after "=": the next argument is a name.
  const ImportArguments trimmed = parse_import_arguments({"--trim-to-dip", "t.csv"});
  ASSERT_EQ(trimmed.action, Action::convert) << trimmed.usage_message;
  EXPECT_EQ(trimmed.options.trim_margin, TRIM_MARGIN_DEFAULT);
  EXPECT_EQ(trimmed.series, "t.dat");
  // A file whose name is a number, named so that it is not a margin.
  EXPECT_EQ(parse_import_arguments({"--trim-to-dip", "./0.3", "s.dat"}).table, "./0.3");
}

TEST(ImportArguments, TheDefaultsForMissingValuesAndTheOffset) {
  const ImportArguments plain = parse_import_arguments({"t.csv"});
  EXPECT_FALSE(plain.options.keep_missing);
  EXPECT_EQ(plain.options.time_offset, ImportOptions::Offset::when_needed);
  EXPECT_TRUE(parse_import_arguments({"--keep-missing", "t.csv"}).options.keep_missing);
  const ImportArguments as_written = parse_import_arguments({"--time-offset", "0", "t.csv"});
  EXPECT_EQ(as_written.options.time_offset, ImportOptions::Offset::value);
}

TEST(ImportArguments, ActionsAndNames) {
  EXPECT_EQ(parse_import_arguments({"--check", "s.dat"}).action, Action::check);
  EXPECT_EQ(parse_import_arguments({"--bogus", "--help"}).action, Action::help);
  EXPECT_EQ(parse_import_arguments({"--every", "0", "--version"}).action, Action::version);
  const ImportArguments dashed = parse_import_arguments({"--", "-t.csv"});
  EXPECT_EQ(dashed.action, Action::convert);
  EXPECT_EQ(dashed.series, "-t.dat");
}

TEST(ImportArguments, UsageErrors) {
  const struct {
    std::vector<std::string_view> arguments;
    std::string message;
  } cases[] = {
      {{"--bogus", "t.csv"}, "unknown option '--bogus'"},
      {{"t.csv", "--columns"}, "option '--columns' needs a value"},
      {{"--detrend=1", "t.csv"}, "option '--detrend' takes no value, not '1'"},
      {{"--delimiter", "pipe", "t.csv"},
       "option '--delimiter' takes comma, semicolon, tab or blanks, not 'pipe'"},
      {{"--columns=1", "t.csv"},
       "option '--columns' takes T,X: two column numbers from 1 or header names, not '1'"},
      {{"--columns=0,2", "t.csv"},
       "option '--columns' takes T,X: two column numbers from 1 or header names, not '0,2'"},
      {{"--first=513", "t.csv"}, "option '--first' takes a number of rows from 1 to 512, not '513'"},
      {{"--around-minimum=0", "t.csv"},
       "option '--around-minimum' takes a number of rows from 1 to 512, not '0'"},
      {{"--skip=0", "t.csv"}, "option '--skip' takes a line number from 1, not '0'"},
      {{"--header-line=x", "t.csv"}, "option '--header-line' takes a line number from 0, not 'x'"},
      {{"--every=-1", "t.csv"}, "option '--every' takes a number of rows, 1 or more, not '-1'"},
      {{"--time-unit=ms", "t.csv"}, "option '--time-unit' takes s, min, h or d, not 'ms'"},
      {{"--date-order=us", "t.csv"}, "option '--date-order' takes mdy, dmy or ymd, not 'us'"},
      {{"--decimal-mark=,", "t.csv"}, "option '--decimal-mark' takes point or comma, not ','"},
      {{"--range=2:1", "t.csv"}, "option '--range' takes T1:T2, two numbers with T1 <= T2, not '2:1'"},
      {{"--time-offset=1,5", "t.csv"}, "option '--time-offset' takes auto or a number, not '1,5'"},
      {{"--trim-to-dip=11", "t.csv"},
       "option '--trim-to-dip' takes a margin from 0 to 10 times the dip's width (--trim-to-dip=0.25), not "
       "'11'"},
      {{"--columns=2,2", "t.csv"}, "--columns names one column for both T and X"},
      {{"--first=5", "--around-minimum=5", "t.csv"},
       "--first and --around-minimum each choose the rows: give one of them"},
      {{"--skip=2", "--header-line=3", "t.csv"},
       "--skip and --header-line each say where the table starts: give one of them"},
      {{"--keep-missing", "--drop-missing", "t.csv"},
       "--keep-missing refuses the rows that --drop-missing drops: give one of them"},
      // The margin after a blank would be the table's name, and t.csv the series'.
      {{"--trim-to-dip", "0.3", "t.csv"},
       "option '--trim-to-dip' takes its margin only after '=', as --trim-to-dip=0.3 ('0.3' would be the "
       "table's name; ./0.3 names a file of that name)"},
      {{"--check", "--every=2", "s.dat"}, "--check takes no other option"},
      {{"--check", "a.dat", "b.dat"}, "--check takes one series file"},
      {{}, "no table named"},
      {{"a", "b", "c"}, "too many names: TABLE and SERIES at most"},
  };
  for (const auto& c : cases) {
    const ImportArguments parsed = parse_import_arguments(c.arguments);
    EXPECT_EQ(parsed.action, Action::usage_error) << c.message;
    EXPECT_EQ(parsed.usage_message, c.message);
  }
}

}  // namespace
}  // namespace kav::import
