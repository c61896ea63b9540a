// SPDX-License-Identifier: MIT
#include "import/iso_time.h"

#include "import/leap_seconds.h"

namespace kav::import {

namespace {

// Reads exactly `count` digits at `at`.
bool digits(std::string_view text, std::size_t& at, int count, int& value) {
  value = 0;
  for (int i = 0; i < count; ++i, ++at) {
    // On failure `at` may already have moved, so a caller has to give up rather than try another
    // reading from there.
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
  }
  return true;
}

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : DAYS[month - 1];
}

// Days from 1970-01-01 to the date (proleptic Gregorian calendar): Howard
// Hinnant's days_from_civil (chrono-compatible low-level date algorithms,
// 2013, public domain), with years counted from March so that the leap day
// ends a year, and 400-year eras of 146097 days.
std::int64_t days_from_civil(int year, int month, int day) {
  // The year is counted from March, which puts the leap day last; January and February belong to
  // the year before. For 2024-03-04 the era is 5, year_of_era 24, day_of_year 3 and day_of_era
  // 8769, which gives 730485 + 8769 - 719468 = 19786 days.
  const int y = month <= 2 ? year - 1 : year;
  // January and February of year 0 make y -1; taking off 399 first rounds the division down to era
  // -1 instead of 0.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int year_of_era = y - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return static_cast<std::int64_t>(era) * 146097 + day_of_era - 719468;
}

std::int64_t floor_divide(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The second of the calendar (86400 to the day) in UTC, a leap second
// counted as the :59 before it.
std::int64_t calendar_second(const CalendarDate& date, const TimeOfDay& time,
                             std::optional<int> zone_minutes) {
  return days_from_civil(date.year, date.month, date.day) * 86400 + time.hour * 3600 + time.minute * 60 +
         (time.second == 60 ? 59 : time.second) - static_cast<std::int64_t>(zone_minutes.value_or(0)) * 60;
}

}  // namespace

bool scan_time_of_day(std::string_view text, std::size_t& at, int hour_digits, TimeOfDay& time) {
  time = TimeOfDay{};
  if (hour_digits == 1 && at + 1 < text.size() && text[at + 1] == ':') {
    if (!digits(text, at, 1, time.hour)) return false;
  } else if (!digits(text, at, 2, time.hour)) {
    return false;
  }
  if (at >= text.size() || text[at++] != ':' || !digits(text, at, 2, time.minute)) return false;
  if (at >= text.size() || text[at] != ':') return true;
  ++at;
  if (!digits(text, at, 2, time.second)) return false;
  if (at >= text.size() || (text[at] != '.' && text[at] != ',')) return true;
  ++at;
  int count = 0;
  std::int32_t fraction = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    if (count == 9) return false;
    fraction = fraction * 10 + (text[at++] - '0');
    ++count;
  }
  if (count == 0) return false;
  for (; count < 9; ++count) fraction *= 10;
  time.nanoseconds = fraction;
  return true;
}

namespace {

// A zone, its hours and minutes held to their limits or not.
bool scan_zone_fields(std::string_view text, std::size_t& at, int& zone_minutes, bool within_limits) {
  if (at >= text.size()) return false;
  const char mark = text[at++];
  zone_minutes = 0;
  if (mark == 'Z' || mark == 'z') return at == text.size();
  if (mark != '+' && mark != '-') return false;
  int hours = 0, minutes = 0;
  if (!digits(text, at, 2, hours)) return false;
  const bool colon = at < text.size() && text[at] == ':';
  if (colon) ++at;
  if ((colon || at < text.size()) && !digits(text, at, 2, minutes)) return false;
  if (at != text.size() || (within_limits && (hours > 23 || minutes > 59))) return false;
  zone_minutes = (mark == '-' ? -1 : 1) * (hours * 60 + minutes);
  return true;
}

}  // namespace

bool scan_zone(std::string_view text, std::size_t& at, int& zone_minutes) {
  return scan_zone_fields(text, at, zone_minutes, true);
}

std::string field_past_limit(const CalendarDate& date, const TimeOfDay& time,
                             std::optional<int> zone_minutes) {
  const auto number = [](int value) { return std::to_string(value); };
  if (date.year < 0 || date.year > 9999) return "year " + number(date.year) + ": years run 0000 to 9999";
  if (date.month < 1 || date.month > 12) return "month " + number(date.month) + ": months run 1 to 12";
  if (date.day < 1 || date.day > days_in_month(date.year, date.month)) {
    const std::string month = (date.month < 10 ? "0" : "") + number(date.month);
    return "day " + number(date.day) + ": " + number(date.year) + "-" + month + " has " +
           number(days_in_month(date.year, date.month)) + " days";
  }
  if (time.hour < 0 || time.hour > 23) return "hour " + number(time.hour) + ": hours run 0 to 23";
  if (time.minute < 0 || time.minute > 59) return "minute " + number(time.minute) + ": minutes run 0 to 59";
  if (time.second < 0 || time.second > 60 || time.nanoseconds < 0 || time.nanoseconds >= 1000000000)
    return "second " + number(time.second) + ": seconds run 0 to 59";
  if (time.second == 60) {
    // Only the last second of a UTC day that had a leap second.
    const std::int64_t day = floor_divide(calendar_second(date, time, zone_minutes), 86400);
    const std::int64_t second_of_day = calendar_second(date, time, zone_minutes) - day * 86400;
    if (second_of_day != 86399 || !ends_with_leap_second(day)) {
      return "second 60: only a leap second has it, 23:59:60 UTC on a day that ended with one";
    }
  }
  return "";
}

std::optional<TimeStamp> make_time_stamp(const CalendarDate& date, const TimeOfDay& time,
                                         std::optional<int> zone_minutes) {
  if (!field_past_limit(date, time, zone_minutes).empty()) return std::nullopt;
  const std::int64_t calendar = calendar_second(date, time, zone_minutes);
  TimeStamp stamp;
  stamp.seconds = calendar + leap_seconds_before(calendar) + (time.second == 60 ? 1 : 0);
  stamp.nanoseconds = time.nanoseconds;
  stamp.zoned = zone_minutes.has_value();
  return stamp;
}

namespace {

// The fields of an ISO stamp, not yet checked against their limits (but
// for the zone's, where `zone_limits`).
bool scan_iso_stamp(std::string_view cell, CalendarDate& date, TimeOfDay& time, std::optional<int>& zone,
                    bool zone_limits = true) {
  std::size_t at = 0;
  if (!digits(cell, at, 4, date.year) || at >= cell.size() || cell[at++] != '-') return false;
  if (!digits(cell, at, 2, date.month) || at >= cell.size() || cell[at++] != '-') return false;
  if (!digits(cell, at, 2, date.day) || at >= cell.size()) return false;
  if (cell[at] != 'T' && cell[at] != 't' && cell[at] != ' ') return false;
  ++at;
  if (!scan_time_of_day(cell, at, 2, time)) return false;
  zone.reset();
  if (at < cell.size()) {
    int minutes = 0;
    if (!scan_zone_fields(cell, at, minutes, zone_limits)) return false;
    zone = minutes;
  }
  return true;
}

}  // namespace

std::optional<TimeStamp> read_time_stamp(std::string_view cell) {
  CalendarDate date;
  TimeOfDay time;
  std::optional<int> zone;
  if (!scan_iso_stamp(cell, date, time, zone)) return std::nullopt;
  return make_time_stamp(date, time, zone);
}

std::string time_stamp_fault(std::string_view cell) {
  CalendarDate date;
  TimeOfDay time;
  std::optional<int> zone;
  if (scan_iso_stamp(cell, date, time, zone)) return field_past_limit(date, time, zone);
  if (scan_iso_stamp(cell, date, time, zone, false)) {
    return "the zone " + std::string(cell.substr(cell.find_last_of("+-"))) + ": zones run to 23:59";
  }
  return "";
}

}  // namespace kav::import
