// SPDX-License-Identifier: MIT
#include "import/iso_time.h"

namespace kav::import {

namespace {

// Reads exactly `count` digits at `at`.
bool digits(std::string_view text, std::size_t& at, int count, int& value) {
  value = 0;
  for (int i = 0; i < count; ++i, ++at) {
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
  }
  return true;
}

bool is_leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : DAYS[month - 1];
}

// Days from 1970-01-01 to the date (proleptic Gregorian calendar): Howard
// Hinnant's days_from_civil (chrono-compatible low-level date algorithms,
// 2013, public domain), with years counted from March so that the leap day
// ends a year, and 400-year eras of 146097 days.
std::int64_t days_from_civil(int year, int month, int day) {
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int year_of_era = y - era * 400;
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return static_cast<std::int64_t>(era) * 146097 + day_of_era - 719468;
}

}  // namespace

std::optional<TimeStamp> read_time_stamp(std::string_view cell) {
  std::size_t at = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!digits(cell, at, 4, year) || at >= cell.size() || cell[at++] != '-') return std::nullopt;
  if (!digits(cell, at, 2, month) || at >= cell.size() || cell[at++] != '-') return std::nullopt;
  if (!digits(cell, at, 2, day) || at >= cell.size()) return std::nullopt;
  if (cell[at] != 'T' && cell[at] != 't' && cell[at] != ' ') return std::nullopt;
  ++at;
  if (!digits(cell, at, 2, hour) || at >= cell.size() || cell[at++] != ':') return std::nullopt;
  if (!digits(cell, at, 2, minute)) return std::nullopt;
  TimeStamp stamp;
  if (at < cell.size() && cell[at] == ':') {
    ++at;
    if (!digits(cell, at, 2, second)) return std::nullopt;
    if (at < cell.size() && (cell[at] == '.' || cell[at] == ',')) {
      ++at;
      int count = 0;
      std::int32_t fraction = 0;
      while (at < cell.size() && cell[at] >= '0' && cell[at] <= '9') {
        if (count == 9) return std::nullopt;
        fraction = fraction * 10 + (cell[at++] - '0');
        ++count;
      }
      if (count == 0) return std::nullopt;
      for (; count < 9; ++count) fraction *= 10;
      stamp.nanoseconds = fraction;
    }
  }
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  int zone_minutes = 0;
  if (at < cell.size()) {
    const char mark = cell[at++];
    if (mark == 'Z' || mark == 'z') {
      if (at != cell.size()) return std::nullopt;
    } else if (mark == '+' || mark == '-') {
      int zone_hours = 0, zone_rest = 0;
      if (!digits(cell, at, 2, zone_hours)) return std::nullopt;
      if (at < cell.size() && cell[at] == ':') ++at;
      if (at < cell.size() && !digits(cell, at, 2, zone_rest)) return std::nullopt;
      if (at != cell.size() || zone_hours > 23 || zone_rest > 59) return std::nullopt;
      zone_minutes = (mark == '-' ? -1 : 1) * (zone_hours * 60 + zone_rest);
    } else {
      return std::nullopt;
    }
    stamp.zoned = true;
  }
  stamp.seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second -
                  static_cast<std::int64_t>(zone_minutes) * 60;
  return stamp;
}

}  // namespace kav::import
