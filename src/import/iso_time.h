// SPDX-License-Identifier: MIT
// A cell holding an ISO 8601 date-time, as loggers and pandas write them:
//   2024-03-04T10:22:31Z        2024-03-04T10:22:31.250+01:00
//   2024-03-04 10:22:31         2024-03-04T10:22        2024-03-04T10:22:31+0100
// A date (year 0000-9999, month, day), a T or one blank, hours and minutes,
// optionally seconds with up to nine digits of fraction, and optionally a
// zone: Z, +hh, +hh:mm or +hhmm (or -). A stamp with a zone is taken to UTC;
// one without is read in the zone it was written in, which must then be the
// same for every stamp of the column.
//
// Every field stays within its limits: month 1 to 12, day within its month
// (29 February in leap years of the Gregorian calendar: 2000 and 2024, not
// 1900 or 2100), hour 0 to 23, minute and second 0 to 59, zone up to 23:59.
// Second 60 is the leap second: only 23:59:60 UTC (00:59:60+01:00 in its
// zone) on a day that ended with one (leap_seconds.h). A stamp without a
// zone is taken as UTC for that rule.
//
// The seconds count elapsed SI seconds, leap seconds included, so the span
// between two stamps is the time that passed between them.
//
// Example: "2024-03-04T10:22:31.5+01:00" is 1709544151.5 s of the calendar
// after 1970-01-01T00:00:00Z, plus the 27 leap seconds since: 1709544178.5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kav::import {

struct TimeStamp {
  std::int64_t seconds = 0;      // SI seconds since 1970-01-01T00:00:00 (UTC when zoned)
  std::int32_t nanoseconds = 0;  // 0 <= nanoseconds < 1e9
  bool zoned = false;
};

std::optional<TimeStamp> read_time_stamp(std::string_view cell);

// True when the cell is a time stamp.
inline bool is_time_stamp(std::string_view cell) {
  return read_time_stamp(cell).has_value();
}

// The fields of a date and of a time of day, as written (not yet checked).
struct CalendarDate {
  int year = 0, month = 0, day = 0;
};
struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
  std::int32_t nanoseconds = 0;
};

// The date-time of these fields, `zone_minutes` east of UTC (none: not
// zoned; its limits are scan_zone's), or nothing where a field is past its
// limit (see above).
std::optional<TimeStamp> make_time_stamp(const CalendarDate& date, const TimeOfDay& time,
                                         std::optional<int> zone_minutes);

// What is past its limit in these fields, in words ("month 13: months run
// 1 to 12"), or "" where each field is within its limits.
std::string field_past_limit(const CalendarDate& date, const TimeOfDay& time,
                             std::optional<int> zone_minutes);

// Where the cell has the shape of an ISO stamp with a field past its limit
// ("2023-02-29T10:00:00"), that field in words (field_past_limit); "" otherwise.
std::string time_stamp_fault(std::string_view cell);

// Scanners of the parts of a stamp, each from `at` on, which they move past
// what they read; false where the text is not of that form.
// "hh:mm", "hh:mm:ss" or "hh:mm:ss.fffffffff" (a comma may stand for the
// point), with `hour_digits` 2 or, where one digit may do ("9:05"), 1.
bool scan_time_of_day(std::string_view text, std::size_t& at, int hour_digits, TimeOfDay& time);
// "Z" or "+hh", "+hh:mm", "+hhmm" (or "-"), to the end of the text; hours
// up to 23, minutes up to 59.
bool scan_zone(std::string_view text, std::size_t& at, int& zone_minutes);

// The time from `origin` to `stamp`: up to 10000 years, more nanoseconds
// than 64 bits hold, so whole seconds and nanoseconds apart. The magnitude
// is seconds + nanoseconds / 1e9, 0 <= nanoseconds < 1e9.
struct TimeSpan {
  bool negative = false;
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;
};

inline TimeSpan time_between(const TimeStamp& origin, const TimeStamp& stamp) {
  TimeSpan span;
  std::int64_t seconds = stamp.seconds - origin.seconds;
  std::int32_t nanoseconds = stamp.nanoseconds - origin.nanoseconds;
  if (nanoseconds < 0) {
    --seconds;
    nanoseconds += 1000000000;
  }
  span.negative = seconds < 0;
  if (span.negative && nanoseconds > 0) {
    span.seconds = -seconds - 1;
    span.nanoseconds = 1000000000 - nanoseconds;
  } else {
    span.seconds = span.negative ? -seconds : seconds;
    span.nanoseconds = nanoseconds;
  }
  return span;
}

}  // namespace kav::import
