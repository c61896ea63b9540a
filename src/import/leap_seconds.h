// SPDX-License-Identifier: MIT
// The leap seconds of UTC: the 27 days from 1972-06-30 to 2016-12-31 whose
// last minute had a 61st second, 23:59:60. Time stamps count elapsed SI
// seconds, so a span across one of them is a second longer than the
// calendar says, whether or not the table holds a row at 23:59:60 itself.
// None was inserted after 2016-12-31; one announced later is added here.
//
// Example: from 2016-12-31T23:59:59Z to 2017-01-01T00:00:00Z elapse 2 s.
#pragma once

#include <cstdint>

namespace kav::import {

// Whether the day (counted from 1970-01-01) ended with a leap second.
bool ends_with_leap_second(std::int64_t day);

// Leap seconds inserted before the calendar second `seconds` (counted from
// 1970-01-01T00:00:00 at 86400 to the day): 0 up to 1972-06-30T23:59:59,
// 27 from 2017-01-01T00:00:00 on.
int leap_seconds_before(std::int64_t seconds);

}  // namespace kav::import
