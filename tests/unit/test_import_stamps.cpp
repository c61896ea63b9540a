// SPDX-License-Identifier: MIT
// Time stamps and the numbers around them, one table each: ISO 8601 stamps
// with every field at its limit and one past it, leap seconds as elapsed SI
// seconds, dates in the three orders and the column's choice of order, a
// date and a time in two cells, times of day across midnight, and digit
// grouping with the column's choice between a thousands separator and a
// decimal mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/date_order.h"
#include "import/iso_time.h"
#include "import/number_cause.h"
#include "import/table_number.h"
#include "import/thousands_separators.h"
#include "import/time_of_day.h"

namespace kav::import {
namespace {

// Leap seconds from 1972 to 2016 elapse between 1970 and any stamp after 2016.
constexpr std::int64_t LEAPS = 27;

TEST(ImportTimeStamps, FormsZonesAndCalendar) {
  struct Case {
    const char* cell;
    bool read;
    std::int64_t seconds;
    std::int32_t nanoseconds;
    bool zoned;
  } cases[] = {
      {"1970-01-01T00:00:00Z", true, 0, 0, true},
      {"2024-03-04T10:22:31Z", true, 1709547751 + LEAPS, 0, true},
      {"2024-03-04 10:22:31", true, 1709547751 + LEAPS, 0, false},
      {"2024-03-04T10:22", true, 1709547720 + LEAPS, 0, false},
      {"2024-03-04T10:22:31.5+01:00", true, 1709544151 + LEAPS, 500000000, true},
      {"2024-03-04T10:22:31.123456789-0230", true, 1709556751 + LEAPS, 123456789, true},
      {"2024-03-04 10:22:31+00:00", true, 1709547751 + LEAPS, 0, true},  // pandas
      {"2024-03-04T10:22+01", true, 1709544120 + LEAPS, 0, true},
      {"1969-12-31T23:59:59Z", true, -1, 0, true},
      {"2024-03-04T10:22:31.1234567891Z", false, 0, 0, false},  // ten digits of fraction
      {"2024-03-04T10:22+01:", false, 0, 0, false},             // a colon without minutes
      {"2024-03-04T10:22+1", false, 0, 0, false},
      {"2024-03-04", false, 0, 0, false},
      {"10:22:31", false, 0, 0, false},
      {"2024-03-04T10:22:31ZZ", false, 0, 0, false},
      {"1.5", false, 0, 0, false},
  };
  for (const Case& c : cases) {
    const std::optional<TimeStamp> stamp = read_time_stamp(c.cell);
    ASSERT_EQ(stamp.has_value(), c.read) << c.cell;
    if (!stamp) continue;
    EXPECT_EQ(stamp->seconds, c.seconds) << c.cell;
    EXPECT_EQ(stamp->nanoseconds, c.nanoseconds) << c.cell;
    EXPECT_EQ(stamp->zoned, c.zoned) << c.cell;
  }
}

// Each field at its limit is read, one past it is refused with the field named.
TEST(ImportTimeStamps, EachFieldAtItsLimitAndOnePast) {
  struct Case {
    const char* at_limit;
    const char* past_limit;
    const char* fault;
  } cases[] = {
      {"2024-12-01T00:00:00Z", "2024-13-01T00:00:00Z", "month 13: months run 1 to 12"},
      {"2024-01-01T00:00:00Z", "2024-00-01T00:00:00Z", "month 0: months run 1 to 12"},
      {"2024-01-31T00:00:00Z", "2024-01-32T00:00:00Z", "day 32: 2024-01 has 31 days"},
      {"2024-04-30T00:00:00Z", "2024-04-31T00:00:00Z", "day 31: 2024-04 has 30 days"},
      {"2024-03-01T00:00:00Z", "2024-03-00T00:00:00Z", "day 0: 2024-03 has 31 days"},
      // Leap years of the Gregorian calendar: every fourth, but not a
      // century unless it is a fourth century.
      {"2024-02-29T00:00:00Z", "2023-02-29T00:00:00Z", "day 29: 2023-02 has 28 days"},
      {"2000-02-29T00:00:00Z", "1900-02-29T00:00:00Z", "day 29: 1900-02 has 28 days"},
      {"2400-02-29T00:00:00Z", "2100-02-29T00:00:00Z", "day 29: 2100-02 has 28 days"},
      {"2024-03-04T23:00:00Z", "2024-03-04T24:00:00Z", "hour 24: hours run 0 to 23"},
      {"2024-03-04T10:59:00Z", "2024-03-04T10:60:00Z", "minute 60: minutes run 0 to 59"},
      {"2024-03-04T10:00:59Z", "2024-03-04T10:00:60Z", "second 60: only a leap second has it"},
      {"2024-03-04T10:00:00+23:59", "2024-03-04T10:00:00+24:00", "the zone +24:00: zones run to 23:59"},
      {"2024-03-04T10:00:00-23:59", "2024-03-04T10:00:00-2400", "the zone -2400: zones run to 23:59"},
      {"2024-03-04T10:00:00+01:59", "2024-03-04T10:00:00+01:60", "the zone +01:60: zones run to 23:59"},
      {"9999-12-31T23:59:59Z", "2024-03-04T10:00:00.1234567891Z", ""},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(read_time_stamp(c.at_limit).has_value()) << c.at_limit;
    EXPECT_EQ(time_stamp_fault(c.at_limit), "") << c.at_limit;
    EXPECT_FALSE(read_time_stamp(c.past_limit).has_value()) << c.past_limit;
    EXPECT_EQ(time_stamp_fault(c.past_limit).rfind(c.fault, 0), 0u) << c.past_limit;
  }
  // Past its limit, the day is refused: it never becomes the next month's first.
  EXPECT_EQ(likely_cause("1900-02-29T00:00:00Z", false).rfind("a time stamp with day 29", 0), 0u);
}

TEST(ImportTimeStamps, LeapSecondsAreElapsedSISeconds) {
  const auto seconds = [](const char* cell) { return read_time_stamp(cell)->seconds; };
  // The 27 days that ended with a leap second, each read at 23:59:60 UTC.
  for (const char* day :
       {"1972-06-30", "1972-12-31", "1973-12-31", "1974-12-31", "1975-12-31", "1976-12-31", "1977-12-31",
        "1978-12-31", "1979-12-31", "1981-06-30", "1982-06-30", "1983-06-30", "1985-06-30", "1987-12-31",
        "1989-12-31", "1990-12-31", "1992-06-30", "1993-06-30", "1994-06-30", "1995-12-31", "1997-06-30",
        "1998-12-31", "2005-12-31", "2008-12-31", "2012-06-30", "2015-06-30", "2016-12-31"}) {
    const std::string stamp = std::string(day) + "T23:59:60Z";
    EXPECT_TRUE(read_time_stamp(stamp).has_value()) << stamp;
  }
  // One second after :59, one before the next day.
  const std::int64_t before = seconds("2016-12-31T23:59:59Z");
  EXPECT_EQ(seconds("2016-12-31T23:59:60Z"), before + 1);
  EXPECT_EQ(seconds("2017-01-01T00:00:00Z"), before + 2);
  EXPECT_EQ(read_time_stamp("2016-12-31T23:59:60.5Z")->nanoseconds, 500000000);
  // The same instant in a zone, and without a zone (taken as UTC).
  EXPECT_EQ(seconds("2017-01-01T00:59:60+01:00"), before + 1);
  EXPECT_EQ(seconds("2016-12-31T18:59:60-05:00"), before + 1);
  EXPECT_EQ(seconds("2016-12-31 23:59:60"), before + 1);
  // A row every 10 s that steps over the leap second without writing it.
  EXPECT_EQ(seconds("2017-01-01T00:00:05Z") - seconds("2016-12-31T23:59:55Z"), 11);
  EXPECT_EQ(seconds("2015-07-01T00:00:00Z") - seconds("2015-06-30T00:00:00Z"), 86401);
  EXPECT_EQ(seconds("2016-01-01T00:00:00Z") - seconds("2015-01-01T00:00:00Z"), 365 * 86400 + 1);
  // Second 60 anywhere else: not the last minute, not UTC's, not a leap day, before 1972.
  for (const char* bad :
       {"2016-12-31T23:58:60Z", "2016-12-31T12:30:60Z", "2016-12-31T23:59:60+01:00", "2017-01-01T00:59:60Z",
        "2016-12-30T23:59:60Z", "2024-12-31T23:59:60Z", "1971-12-31T23:59:60Z", "2016-12-31T23:59:61Z"}) {
    EXPECT_FALSE(read_time_stamp(bad).has_value()) << bad;
  }
}

TEST(ImportTimeStamps, SpansAcrossTenThousandYearsAndBackwards) {
  const TimeStamp first = *read_time_stamp("0000-01-01T00:00:00Z");
  const TimeStamp last = *read_time_stamp("9999-12-31T23:59:59.5Z");
  const TimeSpan forward = time_between(first, last);
  EXPECT_FALSE(forward.negative);
  EXPECT_EQ(forward.seconds, 315569519999 + LEAPS);
  EXPECT_EQ(forward.nanoseconds, 500000000);
  const TimeSpan backward = time_between(last, first);
  EXPECT_TRUE(backward.negative);
  EXPECT_EQ(backward.seconds, 315569519999 + LEAPS);
  EXPECT_EQ(backward.nanoseconds, 500000000);
  const TimeSpan half =
      time_between(*read_time_stamp("2024-03-04T10:00:01Z"), *read_time_stamp("2024-03-04T10:00:00.5Z"));
  EXPECT_TRUE(half.negative);
  EXPECT_EQ(half.seconds, 0);
  EXPECT_EQ(half.nanoseconds, 500000000);
}

// The same instant written in each order; what does not read.
TEST(ImportDateOrders, EachOrderReadsItsFields) {
  struct Case {
    const char* cell;
    DateOrder order;
    const char* iso;  // nullptr: not read
  } cases[] = {
      {"3/4/2024 11:00:00 AM", DateOrder::mdy, "2024-03-04T11:00:00"},
      {"3/4/2024 11:00:00 PM", DateOrder::mdy, "2024-03-04T23:00:00"},
      {"3/4/2024 11:00:00 PM", DateOrder::dmy, "2024-04-03T23:00:00"},
      {"03/04/2024 12:00 AM", DateOrder::mdy, "2024-03-04T00:00:00"},  // midnight
      {"03/04/2024 12:00pm", DateOrder::mdy, "2024-03-04T12:00:00"},   // noon
      {"12/31/2024 1:05:30.25 am", DateOrder::mdy, "2024-12-31T01:05:30.25"},
      {"4.3.2024 11:00:00", DateOrder::dmy, "2024-03-04T11:00:00"},
      {"04.03.2024 10:00", DateOrder::dmy, "2024-03-04T10:00:00"},
      {"04-03-2024 9:00", DateOrder::dmy, "2024-03-04T09:00:00"},
      {"31.12.2016 23:59:60Z", DateOrder::dmy, "2016-12-31T23:59:60Z"},
      {"4.3.2024 11:00:00+01:00", DateOrder::dmy, "2024-03-04T11:00:00+01:00"},
      {"2024-03-04 10:00:10", DateOrder::ymd, "2024-03-04T10:00:10"},
      {"2024/3/4 10:00", DateOrder::ymd, "2024-03-04T10:00:00"},
      {"2024-03-04T10:00:10Z", DateOrder::ymd, "2024-03-04T10:00:10Z"},
      {"3/4/2024 11:00:00 AM", DateOrder::ymd, nullptr},
      {"13/4/2024 11:00", DateOrder::mdy, nullptr},    // month 13
      {"4/31/2024 11:00", DateOrder::mdy, nullptr},    // 30 days
      {"2/29/1900 11:00", DateOrder::mdy, nullptr},    // not a leap year
      {"3/4/2024 13:00 PM", DateOrder::mdy, nullptr},  // the 12-hour clock
      {"3/4/2024 0:30 AM", DateOrder::mdy, nullptr},
      {"3/4/24 11:00", DateOrder::mdy, nullptr},    // the century open
      {"3/4.2024 11:00", DateOrder::mdy, nullptr},  // two separators
      {"3/4/2024", DateOrder::mdy, nullptr},        // no time of day
      {"3/4/2024 11:00 AM PM", DateOrder::mdy, nullptr},
      {"4.3.2024 24:00", DateOrder::dmy, nullptr},
      {"4.3.2024 23:59:60", DateOrder::dmy, nullptr},  // no leap second that day
      {"123/4/2024 11:00", DateOrder::dmy, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<TimeStamp> stamp = read_date_time(c.cell, c.order);
    ASSERT_EQ(stamp.has_value(), c.iso != nullptr) << c.cell << " " << date_order_name(c.order);
    if (!stamp) continue;
    const TimeStamp expected = *read_time_stamp(c.iso);
    EXPECT_EQ(stamp->seconds, expected.seconds) << c.cell;
    EXPECT_EQ(stamp->nanoseconds, expected.nanoseconds) << c.cell;
    EXPECT_EQ(stamp->zoned, expected.zoned) << c.cell;
  }
  for (const DateOrder order : {DateOrder::mdy, DateOrder::dmy, DateOrder::ymd})
    EXPECT_EQ(date_order_from_name(date_order_name(order)), order);
  EXPECT_FALSE(date_order_from_name("MDY").has_value());
}

// A date in one cell and the time of day in the next, as one stamp.
TEST(ImportDateOrders, ADateAndATimeInTwoCells) {
  EXPECT_EQ(read_date_and_time("2024-03-04", "10:00:10", DateOrder::ymd)->seconds,
            read_time_stamp("2024-03-04T10:00:10")->seconds);
  EXPECT_EQ(read_date_and_time("3/4/2024", "11:00:00 PM", DateOrder::mdy)->seconds,
            read_time_stamp("2024-03-04T23:00:00")->seconds);
  EXPECT_EQ(read_date_and_time("31.12.2016", "23:59:60Z", DateOrder::dmy)->seconds,
            read_time_stamp("2016-12-31T23:59:60Z")->seconds);
  EXPECT_TRUE(read_date_and_time("04.03.2024", "10:00+01:00", DateOrder::dmy)->zoned);
  EXPECT_FALSE(read_date_and_time("2024-03-04", "20.98", DateOrder::ymd).has_value());
  EXPECT_FALSE(read_date_and_time("2024-02-30", "10:00:10", DateOrder::ymd).has_value());
  EXPECT_FALSE(read_date_and_time("2024-03-04 10:00", "10:00", DateOrder::ymd).has_value());
  EXPECT_FALSE(read_date_and_time("2024-03-04", "24:00", DateOrder::ymd).has_value());
}

DateOrderChoice choice_for(const std::vector<const char*>& cells, std::optional<DateOrder> given,
                           bool date_alone = false) {
  DateOrderEvidence evidence(date_alone);
  int line = 2;
  for (const char* cell : cells) evidence.add(cell, line++);
  return choose_date_order(evidence, given);
}

TEST(ImportDateOrders, AColumnTellsItsOrderOrIsRefusedNamingTheOption) {
  const char* ambiguous[] = {"3/4/2024 11:00:00 AM", "3/4/2024 11:00:10 AM"};
  const char* day_above_12[] = {"3/4/2024 11:00", "13/4/2024 11:00", "14/4/2024 11:00"};
  struct Case {
    std::vector<const char*> cells;
    std::optional<DateOrder> given;
    std::optional<DateOrder> order;
    const char* words;  // the start of the said text, or of the problem when refused
    int line;
  } cases[] = {
      {{std::begin(ambiguous), std::end(ambiguous)},
       std::nullopt,
       std::nullopt,
       "dates such as \"3/4/2024 11:00:00 AM\" (line 2) read month/day/year and day/month/year, and no day "
       "above 12 tells which: --date-order mdy or --date-order dmy says it",
       2},
      {{std::begin(ambiguous), std::end(ambiguous)}, DateOrder::mdy, DateOrder::mdy, "", 0},
      {{std::begin(ambiguous), std::end(ambiguous)}, DateOrder::dmy, DateOrder::dmy, "", 0},
      {{std::begin(day_above_12), std::end(day_above_12)},
       std::nullopt,
       DateOrder::dmy,
       "dates read day/month/year, as \"13/4/2024 11:00\" (line 3) shows",
       0},
      {{std::begin(day_above_12), std::end(day_above_12)},
       DateOrder::mdy,
       std::nullopt,
       "\"13/4/2024 11:00\" (line 3) is no date month/day/year as --date-order mdy reads them",
       3},
      {{"4/12/2024 11:00", "4/13/2024 11:00"}, std::nullopt, DateOrder::mdy, "dates read month/day/year", 0},
      {{"2024-03-04 10:00", "2024-03-05 10:00"}, std::nullopt, DateOrder::ymd, "", 0},
      {{"4/13/2024 11:00", "13/4/2024 11:00"},
       std::nullopt,
       std::nullopt,
       "no order reads every date: not month/day/year \"13/4/2024 11:00\" (line 3), not day/month/year "
       "\"4/13/2024 11:00\" (line 2)",
       3},
      {{"3/4/2024 11:00", "n/a"}, std::nullopt, std::nullopt, "\"n/a\" (line 3) is no date in any order", 3},
  };
  for (const Case& c : cases) {
    const DateOrderChoice choice = choice_for(c.cells, c.given);
    EXPECT_EQ(choice.order, c.order) << c.words;
    const std::string& text = c.order ? choice.said : choice.problem;
    EXPECT_EQ(text.rfind(c.words, 0), 0u) << text;
    if (!c.order) {
      EXPECT_EQ(choice.line, c.line) << c.words;
    }
  }
  // Dates alone (the time in the next cell) tell the order the same way.
  EXPECT_EQ(choice_for({"4.3.2024", "25.3.2024"}, std::nullopt, true).order, DateOrder::dmy);
}

TEST(ImportTimeOfDay, ReadsTheClockWithinItsLimits) {
  struct Case {
    const char* cell;
    bool read;
    int hour, minute, second;
    std::int32_t nanoseconds;
  } cases[] = {
      {"23:58:00.000", true, 23, 58, 0, 0},
      {"00:02:00.125", true, 0, 2, 0, 125000000},
      {"9:05", true, 9, 5, 0, 0},
      {"11:00:00 PM", true, 23, 0, 0, 0},
      {"12:00:00 AM", true, 0, 0, 0, 0},
      {"23:59:59", true, 23, 59, 59, 0},
      {"24:00:00", false, 0, 0, 0, 0},
      {"23:60:00", false, 0, 0, 0, 0},
      {"23:59:60", false, 0, 0, 0, 0},  // no date: no leap second can be told
      {"13:00 PM", false, 0, 0, 0, 0},
      {"10:00Z", false, 0, 0, 0, 0},
      {"10", false, 0, 0, 0, 0},
      {"10:0", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<TimeOfDay> time = read_time_of_day(c.cell);
    ASSERT_EQ(time.has_value(), c.read) << c.cell;
    if (!time) continue;
    EXPECT_EQ(time->hour, c.hour) << c.cell;
    EXPECT_EQ(time->minute, c.minute) << c.cell;
    EXPECT_EQ(time->second, c.second) << c.cell;
    EXPECT_EQ(time->nanoseconds, c.nanoseconds) << c.cell;
  }
}

TEST(ImportTimeOfDay, ADayAddedAtEachStepBackPastMidnight) {
  TimeOfDayColumn column;
  struct Row {
    const char* cell;
    std::int64_t seconds;
    std::int32_t nanoseconds;
  } rows[] = {
      {"23:58:00.000", 0, 0},     {"23:59:30.500", 90, 500000000},    {"00:02:00.000", 240, 0},
      {"11:00:00.000", 39720, 0}, {"22:59:59.999", 82919, 999000000},  // 11:59:59.999 on
      {"00:00:00.000", 86520, 0},                                      // the second midnight
  };
  int line = 2;
  for (const Row& row : rows) {
    const std::optional<TimeSpan> span = column.add(*read_time_of_day(row.cell), line++);
    ASSERT_TRUE(span.has_value()) << row.cell << ": " << column.problem();
    EXPECT_FALSE(span->negative);
    EXPECT_EQ(span->seconds, row.seconds) << row.cell;
    EXPECT_EQ(span->nanoseconds, row.nanoseconds) << row.cell;
  }
  EXPECT_EQ(column.days_added(), 2);
  EXPECT_EQ(column.first_day_line(), 4);
  EXPECT_EQ(
      time_of_day_summary("s", "23:58:00.000", 2, 2, 4),
      ", t in s since 23:58:00.000 (the time of day of line 2), 2 days added, one where the time of day "
      "goes back past midnight (first at line 4)");
  EXPECT_EQ(time_of_day_summary("s", "23:58:00.000", 2, 1, 4),
            ", t in s since 23:58:00.000 (the time of day of line 2), a day added where the time of day goes "
            "back past midnight (line 4)");
  EXPECT_EQ(time_of_day_summary("min", "10:00", 3, 0, 0),
            ", t in min since 10:00 (the time of day of line 3)");

  // A step of 12 hours, forward or back past midnight, could be either: refused.
  for (const char* next : {"22:00:00", "09:59:59"}) {
    TimeOfDayColumn refused;
    ASSERT_TRUE(refused.add(*read_time_of_day("10:00:00"), 2));
    EXPECT_FALSE(refused.add(*read_time_of_day(next), 3)) << next;
    EXPECT_EQ(refused.problem().rfind("the time of day steps by 12 hours or more from line 2", 0), 0u);
  }
  TimeOfDayColumn just_under;
  ASSERT_TRUE(just_under.add(*read_time_of_day("10:00:00"), 2));
  EXPECT_EQ(just_under.add(*read_time_of_day("21:59:59.999"), 3)->seconds, 43199);
}

TEST(ImportThousands, DigitGroupsUnderEachDecimalMark) {
  struct Case {
    const char* cell;
    DecimalMark mark;
    const char* text;  // nullptr: not grouped
    bool could_be_decimal;
  } cases[] = {
      {"1.000", DecimalMark::comma, "1000", true},
      {"12.345.678", DecimalMark::comma, "12345678", false},
      {"-1.000,5", DecimalMark::comma, "-1000.5", false},
      {"1'000", DecimalMark::comma, "1000", false},
      {"1\xE2\x80\x89"
       "000,25",
       DecimalMark::comma, "1000.25", false},  // a thin space
      {"1\xC2\xA0"
       "000",
       DecimalMark::comma, "1000", false},  // a no-break space
      {"1 000 000", DecimalMark::comma, "1000000", false},
      {"1,000.5", DecimalMark::point, "1000.5", false},
      {"1,000", DecimalMark::point, "1000", true},
      {"1'234'567.5", DecimalMark::point, "1234567.5", false},
      {"1,000", DecimalMark::comma, nullptr, false},  // the decimal comma itself
      {"1.5", DecimalMark::comma, nullptr, false},
      {"1.0000", DecimalMark::comma, nullptr, false},
      {"1000.000", DecimalMark::comma, nullptr, false},  // four digits before the first point
      {"0.001", DecimalMark::comma, nullptr, false},     // a leading zero groups nothing
      {"1.000.00", DecimalMark::comma, nullptr, false},
      {"1.000'000", DecimalMark::comma, nullptr, false},  // two separators
      {"1.000E3", DecimalMark::comma, nullptr, false},
      {"1.000,5", DecimalMark::point, nullptr, false},
  };
  for (const Case& c : cases) {
    const GroupedNumber number = read_grouped_number(c.cell, c.mark);
    ASSERT_EQ(number.grouped, c.text != nullptr) << c.cell;
    if (!number.grouped) continue;
    EXPECT_EQ(number.text(), c.text) << c.cell;
    EXPECT_EQ(number.could_be_decimal, c.could_be_decimal) << c.cell;
    EXPECT_EQ(read_table_number(number.text(), false).status, TableNumber::Status::number) << c.cell;
  }
}

TEST(ImportThousands, AColumnGroupsOnlyWhereTheReadingIsCertain) {
  struct Case {
    std::vector<const char*> cells;
    DecimalMark mark;
    bool table_shows_mark;
    bool grouped;
    const char* problem;  // the start of the refusal, "" for none
  } cases[] = {
      {{"995", "1.000", "1.005"}, DecimalMark::comma, true, true, ""},
      {{"995", "1.000", "1.005"},
       DecimalMark::comma,
       false,
       false,
       "\"1.000\" (line 3) reads as 1000 with \".\" between groups of thousands, or as 1.000 with \".\" the "
       "decimal point; no number of the table is written with a decimal comma that would tell: "
       "--decimal-mark comma "
       "reads 1.000 as 1000, --decimal-mark point as 1.000"},
      {{"995", "1.000", "1.005", "1.005,5"}, DecimalMark::comma, false, true, ""},
      {{"1.000", "12.345.678"}, DecimalMark::comma, false, true, ""},
      // The column's own decimal comma tells, before or after the cells it decides.
      {{"1.000", "26,5"}, DecimalMark::comma, false, true, ""},
      {{"26,5", "1.000", "1.005"}, DecimalMark::comma, false, true, ""},
      {{"2.5", "1.000"},
       DecimalMark::comma,
       true,
       false,
       "\"1.000\" (line 3) reads as 1000 with \".\" between groups of thousands, or as 1.000 with \".\" the "
       "decimal point, as in \"2.5\" (line 2)"},
      {{"12.345.678", "2.5"},
       DecimalMark::comma,
       true,
       false,
       "\"12.345.678\" (line 2) groups thousands with \".\", \"2.5\" (line 3) has \".\" as the decimal "
       "point"},
      {{"2.5", "26,5"}, DecimalMark::comma, false, false, ""},  // no grouping at all
      {{"1,000.5", "2,000"}, DecimalMark::point, false, true, ""},
      {{"999", "1,000"},
       DecimalMark::point,
       false,
       false,
       "\"1,000\" (line 3) reads as 1000 with \",\" between groups of thousands, or as 1.000 with \",\" the "
       "decimal point; no number of the table is written with a decimal point that would tell"},
      {{"999", "1,000"}, DecimalMark::point, true, true, ""},
  };
  for (const Case& c : cases) {
    GroupingColumn column(c.mark);
    int line = 2;
    for (const char* cell : c.cells) column.add(cell, line++);
    const GroupingColumn::Decision decision = column.decide(c.table_shows_mark);
    EXPECT_EQ(decision.grouped, c.grouped) << c.cells.back();
    if (*c.problem == '\0') {
      EXPECT_EQ(decision.problem, "") << c.cells.back();
    } else {
      EXPECT_EQ(decision.problem.rfind(c.problem, 0), 0u) << decision.problem;
    }
  }
  EXPECT_TRUE(writes_decimal_mark("26,5", DecimalMark::comma));
  EXPECT_TRUE(writes_decimal_mark("1.000,5", DecimalMark::comma));
  EXPECT_FALSE(writes_decimal_mark("1.000", DecimalMark::comma));
  EXPECT_TRUE(writes_decimal_mark("2.5", DecimalMark::point));
  EXPECT_FALSE(writes_decimal_mark("1,000", DecimalMark::point));
}

TEST(ImportNumbers, FortranDExponentsAndDatesThatNameTheOption) {
  EXPECT_EQ(read_table_number("1.5D+03", false).value, 1500.0f);
  EXPECT_EQ(read_table_number("-2.5d-1", false).value, -0.25f);
  EXPECT_EQ(read_table_number("1,5D+03", true).value, 1500.0f);
  EXPECT_EQ(likely_cause("3/4/2024 11:00:00 AM", false),
            "a date written month/day/year or day/month/year: --date-order mdy or --date-order dmy reads it "
            "as a time stamp");
  EXPECT_EQ(likely_cause("13.3.2024 11:00:00", true),
            "a date written day/month/year: --date-order dmy reads it as a time stamp");
  EXPECT_EQ(likely_cause("3/4/2024", false).rfind("a date written month/day/year or day/month/year", 0), 0u);
  EXPECT_EQ(likely_cause("2024-03-04T10:00:60Z", false).rfind("a time stamp with second 60", 0), 0u);
}

}  // namespace
}  // namespace kav::import
