// SPDX-License-Identifier: MIT
// What the user asks of an import, as one value: kav-import's command line
// and Python's read_table keywords both fill it, each naming its own words
// in its errors. The limits below are the ones both check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "import/date_order.h"
#include "import/table_cells.h"
#include "import/thousands_separators.h"

namespace kav::import {

// A column chosen by number (from 1) or by its name in the names line.
struct ColumnName {
  int number = 0;    // > 0 when given by number
  std::string name;  // otherwise
};

enum class TimeUnit { seconds, minutes, hours, days };

// "s", "min", "h", "d".
std::string_view time_unit_name(TimeUnit unit);

// The widest margin the dip's trim takes: ten times the dip's width on each
// side keeps more than any window that needed trimming.
inline constexpr float TRIM_MARGIN_HIGHEST = 10.0f;
// The highest line number and row step taken (seven digits).
inline constexpr int LINE_NUMBER_HIGHEST = 9999999;

struct ImportOptions {
  std::optional<Delimiter> delimiter;
  std::optional<ColumnName> t_column, x_column;
  std::int32_t first_rows = 0;       // > 0: take only this many rows (at most MAX_POINTS)
  std::int32_t around_minimum = 0;   // > 0: this many rows around the lowest x (at most MAX_POINTS)
  std::optional<float> trim_margin;  // the rows of the dip, widened by this many times its width
                                     // on each side (the analysis' own trim rule)
  bool detrend = false;              // x minus a line fitted to the rows beside the dip, after the
                                     // range and the step, before the trim
  std::int32_t every = 0;            // > 0: every this many-th row
  std::optional<std::string> range_low, range_high;  // the range of t kept, as written
  int skip_lines = -1;                               // >= 0: lines skipped before the table
  int header_line = -1;                              // >= 0: the line of names, 0 for none
  TimeUnit time_unit = TimeUnit::seconds;
  std::optional<DateOrder> date_order;  // how dates other than ISO's are written; none: as they tell
  // The decimal mark of t's and x's numbers (the other mark's character then
  // groups thousands); none: as the table tells.
  std::optional<DecimalMark> decimal_mark;
  bool keep_missing = false;            // refuse a row without a value in t or x, rather than drop it
  bool drop_missing = false;            // dropping them asked for (the default): it excludes keep_missing
  // none: t as written; when_needed: a round offset near the first t where
  // single precision does not hold t as written (merges two or moves one by
  // more than 1/1000 of the median step); automatic: that offset always;
  // value: time_offset_value.
  enum class Offset { none, when_needed, automatic, value };
  Offset time_offset = Offset::when_needed;
  std::string time_offset_value;  // Offset::value: the number as written
};

// The named delimiter: "comma" or ",", "semicolon" or ";", "tab" or a tab,
// "blanks", "blank", "space" or a blank.
std::optional<Delimiter> delimiter_from(std::string_view text);

// The time unit named "s", "min", "h" or "d".
std::optional<TimeUnit> time_unit_from(std::string_view text);

// A number as an option writes it (a point for decimals, as a table with
// commas or blanks between its cells does).
bool is_option_number(std::string_view text);

// Whether low and high are such numbers with low <= high.
bool is_range(std::string_view low, std::string_view high);

// Two choices that exclude each other, given together, if any.
enum class OptionClash {
  none,
  first_and_around_minimum,
  skip_and_header_line,
  same_column,
  keep_and_drop_missing
};
OptionClash clash_of(const ImportOptions& options);

}  // namespace kav::import
