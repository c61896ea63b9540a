// SPDX-License-Identifier: MIT
#include "import/time_of_day.h"

#include "import/ascii_text.h"

namespace kav::import {

bool apply_am_pm(std::string_view rest, TimeOfDay& time) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (!equal_ignoring_case(rest, "am") && !equal_ignoring_case(rest, "pm")) return false;
  if (time.hour < 1 || time.hour > 12) return false;
  time.hour = time.hour % 12 + (lower(rest[0]) == 'p' ? 12 : 0);
  return true;
}

std::optional<TimeOfDay> read_time_of_day(std::string_view cell) {
  std::size_t at = 0;
  TimeOfDay time;
  if (!scan_time_of_day(cell, at, 1, time)) return std::nullopt;
  if (at != cell.size() && !apply_am_pm(cell.substr(at), time)) return std::nullopt;
  if (time.hour > 23 || time.minute > 59 || time.second > 59) return std::nullopt;
  return time;
}

std::optional<TimeSpan> TimeOfDayColumn::add(const TimeOfDay& time, int line) {
  const std::int64_t now =
      ((time.hour * 60LL + time.minute) * 60LL + time.second) * 1000000000LL + time.nanoseconds;
  if (first_ < 0) {
    first_ = now;
  } else {
    // The step forward from the row before, across midnight where the time went back.
    const bool next_day = now < previous_;
    const std::int64_t step = now - previous_ + (next_day ? NANOSECONDS_PER_DAY : 0);
    if (step >= NANOSECONDS_PER_DAY / 2) {
      problem_ = "the time of day steps by 12 hours or more from line " + std::to_string(previous_line_) +
                 ": without a date that may as well be a step back (rows out of order) or a day left out; "
                 "export the date with the time";
      return std::nullopt;
    }
    if (next_day) {
      ++days_added_;
      if (first_day_line_ == 0) first_day_line_ = line;
    }
  }
  previous_ = now;
  previous_line_ = line;
  // Never negative: a sum of steps forward. 64 bits hold it: a column has
  // at most a million rows, each under 12 hours after the one before.
  const std::int64_t since = now - first_ + static_cast<std::int64_t>(days_added_) * NANOSECONDS_PER_DAY;
  TimeSpan span;
  span.seconds = since / 1000000000LL;
  span.nanoseconds = static_cast<std::int32_t>(since % 1000000000LL);
  return span;
}

std::string time_of_day_summary(std::string_view unit_name, std::string_view first_cell, int first_line,
                                int days_added, int first_day_line) {
  std::string text = ", t in " + std::string(unit_name) + " since " + std::string(first_cell) +
                     " (the time of day of line " + std::to_string(first_line) + ")";
  if (days_added == 1) {
    text += ", a day added where the time of day goes back past midnight (line " +
            std::to_string(first_day_line) + ")";
  } else if (days_added > 1) {
    text += ", " + std::to_string(days_added) +
            " days added, one where the time of day goes back past midnight (first at line " +
            std::to_string(first_day_line) + ")";
  }
  return text;
}

}  // namespace kav::import
