// SPDX-License-Identifier: MIT
// A column of times of day without a date, as some loggers and
// oscilloscopes write them: "23:58:00.000", "9:05:30", "11:00:00 PM".
//
// t is the time since the first row's time of day. Where the time of day
// goes back, the day has changed: a day is added, and the summary says so.
// A step is always read forward, so it is under 24 hours; one of 12 hours
// or more could as well be a step back (rows out of order, or a day
// missing), and is refused. A second of 60 is refused too: without a date
// no leap second can be told from a mistake.
//
// Example: 23:58:00.000, 23:59:30.000, 00:02:00.000 give t = 0, 90 and 240,
// with one day added (at the third row).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "import/iso_time.h"

namespace kav::import {

// A time of day in a cell: "h:mm", "hh:mm:ss.fff", a 12-hour time with AM
// or PM; hour 0 to 23 (1 to 12 with AM or PM), minute and second 0 to 59.
std::optional<TimeOfDay> read_time_of_day(std::string_view cell);

// Where `rest`, what follows a time of day, is AM or PM (blanks before it,
// any case): the hour of the 12-hour clock (1 to 12) made the 24-hour one,
// 12 AM midnight and 12 PM noon. False where it is not, or the hour is not
// 1 to 12.
bool apply_am_pm(std::string_view rest, TimeOfDay& time);

class TimeOfDayColumn {
 public:
  // The time from the first row's time of day to this one, or nothing when
  // the step from the row before is 12 hours or more (problem() says why).
  std::optional<TimeSpan> add(const TimeOfDay& time, int line);

  int days_added() const { return days_added_; }
  int first_day_line() const { return first_day_line_; }  // 0: no day added
  const std::string& problem() const { return problem_; }

 private:
  static constexpr std::int64_t NANOSECONDS_PER_DAY = 86400LL * 1000000000LL;
  std::int64_t first_ = -1;     // nanoseconds into the day of the first row
  std::int64_t previous_ = -1;  // and of the row before
  int previous_line_ = 0;
  int days_added_ = 0;
  int first_day_line_ = 0;
  std::string problem_;
};

// The summary's words for t from times of day: ", t in s since 23:58:00.000
// (the time of day of line 2), a day added where the time of day goes back
// past midnight (line 7)".
std::string time_of_day_summary(std::string_view unit_name, std::string_view first_cell, int first_line,
                                int days_added, int first_day_line);

}  // namespace kav::import
