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
// Example: "2024-03-04T10:22:31.5+01:00" is 1709544151.5 s after
// 1970-01-01T00:00:00Z.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kav::import {

struct TimeStamp {
  std::int64_t seconds = 0;      // since 1970-01-01T00:00:00 (UTC when zoned)
  std::int32_t nanoseconds = 0;  // 0 <= nanoseconds < 1e9
  bool zoned = false;
};

std::optional<TimeStamp> read_time_stamp(std::string_view cell);

// True when the cell is a time stamp.
inline bool is_time_stamp(std::string_view cell) {
  return read_time_stamp(cell).has_value();
}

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
