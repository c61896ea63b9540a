// SPDX-License-Identifier: MIT
// How kav-import reads t and x where a whole column tells: a stamp over
// cells (a date and its time side by side, blank-separated or in two cells),
// times of day, dates in other orders, and digits grouped in threes under
// the table's decimal mark; each refusal names both readings or the option.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table_import.h"
#include "import/stamp_cells.h"

namespace kav::import {
namespace {

struct Read {
  std::unique_ptr<ImportedSeries> series = std::make_unique<ImportedSeries>();
  std::optional<ImportProblem> problem;
  std::vector<std::string> t, x;
};

Read read(std::string_view table, const ImportOptions& options = {}) {
  Read result;
  result.problem = import_table_bytes(table, options, *result.series);
  if (result.problem) return result;
  for (std::int32_t i = 0; i < result.series->count; ++i) {
    result.t.emplace_back(result.series->t[i].text());
    result.x.emplace_back(result.series->x[i].text());
  }
  return result;
}

std::string problem_of(const Read& read) {
  return read.problem ? std::to_string(read.problem->line) + ":" + std::to_string(read.problem->column) +
                            ": " + read.problem->message
                      : "";
}

TEST(ImportStampCells, TheCellsOfOneStamp) {
  struct Case {
    const char* line;
    int index, span;
  } cases[] = {
      {"2024-03-04 10:00:10 20.98 45.1", 0, 2},
      {"3/4/2024 11:00:00 PM 21.5", 0, 3},
      {"11:00:00 PM 21.5", 0, 2},
      {"23:58:00.000 1.5", 0, 1},
      {"2024-03-04T10:00:10Z 20.98", 0, 1},
      // The time alone after its date is no stamp of its own to start.
      {"2024-03-04 20.98 45.1", 0, 0},
      {"10:00:10 20.98", 1, 0},
      {"1.5 2", 0, 0},
      {"24:00:00 1", 0, 0},
  };
  const auto cells = std::make_unique<LineCells>();
  std::string buffer;
  for (const Case& c : cases) {
    ASSERT_EQ(cells->split(c.line, Delimiter::blanks), LineCells::Status::split);
    EXPECT_EQ(stamp_span(*cells, c.index, buffer), c.span) << c.line;
  }
}

TEST(ImportColumnReading, ADateAndItsTimeSideBySideAreT) {
  struct Case {
    const char* table;
    const char* columns;  // --columns, or none
    int t_column, t_span, x_column;
    const char* t_name;
    std::vector<std::string> t, x;
  } cases[] = {
      // A logger's line: temperature is x, never t.
      {"2024-03-04 10:00:10 20.98 45.1\n2024-03-04 10:00:20 20.95 45.2\n2024-03-04 10:01:00 20.91 45.2\n",
       nullptr,
       1,
       2,
       3,
       "",
       {"0", "10", "50"},
       {"20.98", "20.95", "20.91"}},
      {"Date Time Temp RH\n2024-03-04 10:00:10 20.98 45.1\n2024-03-04 10:00:20 20.95 45.2\n",
       nullptr,
       1,
       2,
       3,
       "Date+Time",
       {"0", "10"},
       {"20.98", "20.95"}},
      // One name over the stamp's two cells: the names after it move left.
      {"Timestamp Temp RH\n2024-03-04 10:00:10 20.98 45.1\n2024-03-04 10:00:20 20.95 45.2\n",
       nullptr,
       1,
       2,
       3,
       "Timestamp",
       {"0", "10"},
       {"20.98", "20.95"}},
      {"Date,Time,Count,Value\n2024-03-04,23:59:50,1,2.5\n2024-03-05,00:00:10,2,2.4\n",
       nullptr,
       1,
       2,
       3,
       "Date+Time",
       {"0", "20"},
       {"1", "2"}},
      {"Date,Time,Count,Value\n2024-03-04,23:59:50,1,2.5\n2024-03-05,00:00:10,2,2.4\n",
       "Date+Time,Value",
       1,
       2,
       4,
       "Date+Time",
       {"0", "20"},
       {"2.5", "2.4"}},
      {"Date,Time,Count,Value\n2024-03-04,23:59:50,1,2.5\n2024-03-05,00:00:10,2,2.4\n",
       "1+2,4",
       1,
       2,
       4,
       "Date+Time",
       {"0", "20"},
       {"2.5", "2.4"}},
      // AM or PM split off by the blanks.
      {"13/3/2024 11:59:59 PM 1.5\n14/3/2024 12:00:01 AM 1.4\n",
       nullptr,
       1,
       3,
       4,
       "",
       {"0", "2"},
       {"1.5", "1.4"}},
  };
  for (const Case& c : cases) {
    ImportOptions options;
    if (c.columns) {
      // As the command line gives them: digits a number, else a name.
      const std::string_view given = c.columns;
      const std::string_view t = given.substr(0, given.find(',')), x = given.substr(given.find(',') + 1);
      options.t_column = ColumnName{0, std::string(t)};
      options.x_column = x.find_first_not_of("0123456789") == std::string_view::npos
                             ? ColumnName{std::stoi(std::string(x)), ""}
                             : ColumnName{0, std::string(x)};
    }
    const Read r = read(c.table, options);
    ASSERT_FALSE(r.problem) << c.table << problem_of(r);
    EXPECT_EQ(r.series->t_column, c.t_column) << c.table;
    EXPECT_EQ(r.series->t_span, c.t_span) << c.table;
    EXPECT_EQ(r.series->x_column, c.x_column) << c.table;
    EXPECT_EQ(r.series->t_name, c.t_name) << c.table;
    EXPECT_EQ(r.t, c.t) << c.table;
    EXPECT_EQ(r.x, c.x) << c.table;
  }
  // Cells of --columns that make no stamp of one.
  struct Refusal {
    const char* t;
    const char* message;
  } refusals[] = {
      {"Time+Date",
       "2:1: --columns \"Time+Date\" joins columns that are not side by side: the time follows its date"},
      {"0+1", "2:1: --columns \"0+1\": columns are numbered from 1 to 4"},
      {"Date+Time+Count+Value",
       "2:1: --columns \"Date+Time+Count+Value\": a stamp joins at most 3 columns, as Date+Time or 1+2"},
      {"Time+Count",
       "2:1: --columns Time+Count joins cells that make no time stamp: a date and its time of day side by "
       "side, as "
       "Date+Time"},
  };
  for (const Refusal& refusal : refusals) {
    ImportOptions options;
    options.t_column = ColumnName{0, refusal.t};
    options.x_column = ColumnName{4, ""};
    EXPECT_EQ(problem_of(
                  read("Date,Time,Count,Value\n2024-03-04,10:00:00,1,2\n2024-03-04,10:00:01,1,2\n", options)),
              refusal.message);
  }
}

TEST(ImportColumnReading, TimesOfDayCountOnPastMidnight) {
  const Read r = read("Time,CH1\n23:59:58.500,1\n23:59:59.750,2\n00:00:01.000,3\n00:00:02.000,4\n");
  ASSERT_FALSE(r.problem) << problem_of(r);
  EXPECT_EQ(r.t, (std::vector<std::string>{"0", "1.25", "2.5", "3.5"}));
  EXPECT_TRUE(r.series->times_of_day);
  EXPECT_EQ(r.series->days_added, 1);
  EXPECT_EQ(r.series->first_day_line, 4);
  EXPECT_NE(
      conversion_line("scope.csv", "s.dat", *r.series)
          .find("t in s since 23:59:58.500 (the time of day of line 2), a day added where the time of day "
                "goes back past midnight (line 4)"),
      std::string::npos);
  EXPECT_EQ(
      problem_of(read("Time,CH1\n08:00:00,1\n20:00:00,2\n20:00:01,3\n")),
      "3:1: the time of day steps by 12 hours or more from line 2: without a date that may as well be a "
      "step back (rows out of order) or a day left out; export the date with the time");
  EXPECT_EQ(
      problem_of(read("Time,CH1\n23:59:59,1\n23:59:60,2\n00:00:00,3\n")),
      "3:1: not a time of day in column 1: \"23:59:60\" (the column starts with times of day; a second of "
      "60 is a leap second only with its date)");
}

TEST(ImportColumnReading, DatesInTheOrderTheColumnTellsOrTheOptionGives) {
  const char* ambiguous = "Date,x\n3/4/2024 11:00:00 AM,1\n3/4/2024 11:00:10 AM,2\n3/4/2024 11:00:20 AM,3\n";
  EXPECT_EQ(
      problem_of(read(ambiguous)),
      "2:1: dates such as \"3/4/2024 11:00:00 AM\" (line 2) read month/day/year and day/month/year, and "
      "no day above 12 tells which: --date-order mdy or --date-order dmy says it");
  ImportOptions mdy;
  mdy.date_order = DateOrder::mdy;
  const Read us = read(ambiguous, mdy);
  ASSERT_FALSE(us.problem) << problem_of(us);
  EXPECT_EQ(us.t, (std::vector<std::string>{"0", "10", "20"}));
  EXPECT_EQ(us.series->date_order_said, "dates read month/day/year (--date-order mdy)");
  // 3/4 is March 4 and 4/4 April 4 in mdy: a month apart.
  const Read month =
      read("Date,x\n3/4/2024 11:00:00 AM,1\n4/4/2024 11:00:00 AM,2\n5/4/2024 11:00:00 AM,3\n", mdy);
  EXPECT_EQ(month.t, (std::vector<std::string>{"0", "2678400", "5270400"}));

  const Read day_above_12 = read("Zeit;Wert\n12.03.2024 23:00;1\n13.03.2024 01:00;2\n13.03.2024 02:00;3\n");
  ASSERT_FALSE(day_above_12.problem) << problem_of(day_above_12);
  EXPECT_EQ(day_above_12.t, (std::vector<std::string>{"0", "7200", "10800"}));
  EXPECT_EQ(day_above_12.series->date_order_said,
            "dates read day/month/year, as \"13.03.2024 01:00\" (line 3) shows");
  EXPECT_EQ(problem_of(read("Zeit;Wert\n12.03.2024 23:00;1\n13.03.2024 01:00;2\n13.03.2024 02:00;3\n", mdy)),
            "3:1: \"13.03.2024 01:00\" (line 3) is no date month/day/year as --date-order mdy reads them");
}

TEST(ImportColumnReading, DigitGroupsUnderTheTablesDecimalMark) {
  struct Case {
    const char* table;
    std::vector<std::string> t, x;
    const char* refusal;
  } cases[] = {
      // Decimal commas in x: the points of t group thousands of ms.
      {"Zeit [ms];Wert\n995;2,998\n1.000;3,000\n1.005;3,001\n",
       {"995", "1000", "1005"},
       {"2.998", "3.000", "3.001"},
       ""},
      // Counts with a point, the comma shown in t.
      {"Zeit;Zaehler\n0,5;1.016\n1,0;1.020\n1,5;1.010\n",
       {"0.5", "1.0", "1.5"},
       {"1016", "1020", "1010"},
       ""},
      {"t;x\n1;12.345.678\n2;12.345.679\n3;12.345.680\n",
       {"1", "2", "3"},
       {"12345678", "12345679", "12345680"},
       ""},
      {"t;x\n1;1'000,5\n2;1'001,5\n3;1'002,5\n", {"1", "2", "3"}, {"1000.5", "1001.5", "1002.5"}, ""},
      {"t;x\n1;1\xE2\x80\x89"
       "000,5\n2;1\xE2\x80\x89"
       "001,5\n3;1\xE2\x80\x89"
       "002,5\n",
       {"1", "2", "3"},
       {"1000.5", "1001.5", "1002.5"},
       ""},
      // A point that is the decimal mark of its column stays one.
      {"t;x\n0.5;1.000\n1.5;2.000\n2.5;3.000\n", {"0.5", "1.5", "2.5"}, {"1.000", "2.000", "3.000"}, ""},
      // Commas group under points.
      {"t\tx\n1,000.5\t2\n1,001.5\t3\n1,002.5\t4\n", {"1000.5", "1001.5", "1002.5"}, {"2", "3", "4"}, ""},
      {"t,x\n\"1,000\",2.5\n\"1,001\",3.5\n\"1,002\",4.5\n",
       {"1000", "1001", "1002"},
       {"2.5", "3.5", "4.5"},
       ""},
      // Nothing tells: both readings named.
      {"Zeit;Zaehler\n995;2\n1.000;3\n1.005;4\n",
       {},
       {},
       "3:1: \"1.000\" (line 3) reads as 1000 with \".\" between groups of thousands, or as 1.000 with \".\" "
       "the "
       "decimal point; no number of the table is written with a decimal comma that would tell: "
       "--decimal-mark "
       "comma reads 1.000 as 1000, --decimal-mark point as 1.000"},
      {"t\tx\n999\t2\n1,000\t3\n1,001\t4\n",
       {},
       {},
       "3:1: \"1,000\" (line 3) reads as 1000 with \",\" between groups of thousands, or as 1.000 with \",\" "
       "the "
       "decimal point; no number of the table is written with a decimal point that would tell: "
       "--decimal-mark "
       "point reads 1,000 as 1000, --decimal-mark comma as 1.000"},
      {"t,x\n\"1,000\",2\n\"1,001\",3\n\"1,002\",4\n",
       {},
       {},
       "2:1: \"1,000\" (line 2) reads as 1000 with \",\" between groups of thousands, or as 1.000 with \",\" "
       "the "
       "decimal point; no number of the table is written with a decimal point that would tell: "
       "--decimal-mark "
       "point reads 1,000 as 1000, --decimal-mark comma as 1.000"},
      // Both in one column.
      {"t;x\n1;2,5\n2;1.000\n3;2.5\n",
       {},
       {},
       "3:3: \"1.000\" (line 3) reads as 1000 with \".\" between groups of thousands, or as 1.000 with \".\" "
       "the "
       "decimal point, as in \"2.5\" (line 4)"},
  };
  for (const Case& c : cases) {
    const Read r = read(c.table);
    EXPECT_EQ(problem_of(r), c.refusal) << c.table;
    EXPECT_EQ(r.t, c.t) << c.table;
    EXPECT_EQ(r.x, c.x) << c.table;
  }
}

TEST(ImportColumnReading, TheDecimalMarkGivenSettlesWhatTheTableLeavesOpen) {
  struct Case {
    const char* table;
    DecimalMark mark;
    std::vector<std::string> t, x;
    const char* refusal;
  } cases[] = {
      // Nothing in the table tells; the option does, either way.
      {"Zeit;Zaehler\n995;2\n1.000;3\n1.005;4\n",
       DecimalMark::comma,
       {"995", "1000", "1005"},
       {"2", "3", "4"},
       ""},
      {"Zeit;Zaehler\n0.995;2\n1.000;3\n1.005;4\n",
       DecimalMark::point,
       {"0.995", "1.000", "1.005"},
       {"2", "3", "4"},
       ""},
      {"t\tx\n999\t2\n1,000\t3\n1,001\t4\n",
       DecimalMark::point,
       {"999", "1000", "1001"},
       {"2", "3", "4"},
       ""},
      {"t\tx\n0,999\t2\n1,000\t3\n1,001\t4\n",
       DecimalMark::comma,
       {"0.999", "1.000", "1.001"},
       {"2", "3", "4"},
       ""},
      // Quoted cells of a CSV: the comma read as the decimal mark only when said.
      {"t,x\n\"1,000\",2\n\"1,001\",3\n\"1,002\",4\n",
       DecimalMark::comma,
       {"1.000", "1.001", "1.002"},
       {"2", "3", "4"},
       ""},
      // Over what the table writes: the point groups, though "2.5" writes it as a decimal mark elsewhere.
      {"t;x;y\n995;2;2.5\n1.000;3;2.5\n1.005;4;2.5\n",
       DecimalMark::comma,
       {"995", "1000", "1005"},
       {"2", "3", "4"},
       ""},
      // A column that writes both readings stays refused.
      {"t;x\n1;2,5\n2;1.000\n3;2.5\n",
       DecimalMark::comma,
       {},
       {},
       "3:3: \"1.000\" (line 3) reads as 1000 with \".\" between groups of thousands, or as 1.000 with \".\" "
       "the decimal point, as in \"2.5\" (line 4)"},
      // The option against the table: its decimal commas are no numbers.
      {"Zeit;Wert\n1;26,5\n2;25,5\n3;26,0\n",
       DecimalMark::point,
       {},
       {},
       "2:3: not a number in column 2: \"26,5\" (a decimal comma, which --decimal-mark point does not read)"},
      {"Zeit;Wert\n1,5;26\n2,5;25\n3,5;26\n",
       DecimalMark::point,
       {},
       {},
       "2:1: not a number in column 1: \"1,5\" (a decimal comma, which --decimal-mark point does not read)"},
  };
  for (const Case& c : cases) {
    ImportOptions options;
    options.decimal_mark = c.mark;
    const Read r = read(c.table, options);
    EXPECT_EQ(problem_of(r), c.refusal) << c.table;
    EXPECT_EQ(r.t, c.t) << c.table;
    EXPECT_EQ(r.x, c.x) << c.table;
  }
}

}  // namespace
}  // namespace kav::import
