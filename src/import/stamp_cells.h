// SPDX-License-Identifier: MIT
// A time stamp as a table writes it: in one cell, or a date and a time of
// day side by side (two cells of a CSV, or two tokens of a blank-separated
// line, "2024-03-04 10:00:10"), with AM or PM in a third where blanks split
// it off ("3/4/2024 11:00:00 AM"). Such cells are joined with one blank and
// read as one text, which is
//   an ISO 8601 stamp (iso_time.h),
//   a date in another order with a time of day (date_order.h: the column's
//   dates tell the order), or
//   a time of day alone (time_of_day.h).
//
// Example: the cells "2024-03-04" and "10:00:10" make the ISO stamp
// "2024-03-04 10:00:10"; "3/4/2024", "11:00:00" and "PM" a dated stamp;
// "23:58:00.000" alone a time of day.
#pragma once

#include <string>
#include <string_view>

#include "import/table_cells.h"

namespace kav::import {

enum class StampKind { none, iso, dated, time_of_day };

StampKind stamp_kind(std::string_view text);

// The most cells a stamp spans: date, time of day, AM or PM.
inline constexpr int STAMP_CELLS_MOST = 3;

// How many cells from `index` (0-based) make one stamp: 1 to
// STAMP_CELLS_MOST, or 0 where no stamp starts there. `buffer` is scratch.
int stamp_span(const LineCells& cells, int index, std::string& buffer);

// The cells index .. index + span - 1 joined with one blank (the cell itself
// where span is 1); the text lives in `buffer` or in the line.
std::string_view joined_cells(const LineCells& cells, int index, int span, std::string& buffer);

}  // namespace kav::import
