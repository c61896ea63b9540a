// SPDX-License-Identifier: MIT
#include "import/table_options.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/capacity.h"
#include "kav/types.h"

namespace kav::import {
namespace {

using arguments::ScannedOption;
using arguments::ValueForm;

enum Option : int {
  delimiter,
  columns,
  skip,
  header_line,
  time_unit,
  drop_missing,
  keep_missing,
  range,
  every,
  first,
  around_minimum,
  trim_to_dip,
  detrend,
  time_offset,
  date_order,
  decimal_mark,
};

constexpr arguments::OptionRule OPTIONS[] = {
    {delimiter, "--delimiter", "", ValueForm::required},
    {columns, "--columns", "", ValueForm::required},
    {skip, "--skip", "", ValueForm::required},
    {header_line, "--header-line", "", ValueForm::required},
    {time_unit, "--time-unit", "", ValueForm::required},
    {drop_missing, "--drop-missing", "", ValueForm::none},
    {keep_missing, "--keep-missing", "", ValueForm::none},
    {range, "--range", "", ValueForm::required},
    {every, "--every", "", ValueForm::required},
    {first, "--first", "", ValueForm::required},
    {around_minimum, "--around-minimum", "", ValueForm::required},
    // Its margin only after "=": "--trim-to-dip TABLE" names the table.
    {trim_to_dip, "--trim-to-dip", "", ValueForm::attached},
    {detrend, "--detrend", "", ValueForm::none},
    {time_offset, "--time-offset", "", ValueForm::required},
    {date_order, "--date-order", "", ValueForm::required},
    {decimal_mark, "--decimal-mark", "", ValueForm::required},
};

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A column by number from 1 (digits only) or by name.
std::optional<ColumnName> column_from(std::string_view text) {
  if (text.empty()) return std::nullopt;
  ColumnName column;
  if (!all_digits(text)) {
    column.name = text;
    return column;
  }
  if (text.size() > 6) return std::nullopt;
  std::from_chars(text.data(), text.data() + text.size(), column.number);
  if (column.number < 1) return std::nullopt;
  return column;
}

// A whole number from low to high, digits only.
std::optional<int> count_from(std::string_view text, int low, int high) {
  if (!all_digits(text) || text.size() > 7) return std::nullopt;
  int number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  if (number < low || number > high) return std::nullopt;
  return number;
}

// The margin of --trim-to-dip=M: a number from 0 to TRIM_MARGIN_HIGHEST.
std::optional<float> margin_from(std::string_view text) {
  float margin = 0.0f;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, margin);
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(margin) || margin < 0.0f ||
      margin > TRIM_MARGIN_HIGHEST) {
    return std::nullopt;
  }
  return margin;
}

}  // namespace

std::span<const arguments::OptionRule> table_options() {
  return OPTIONS;
}

std::string apply_table_option(const ScannedOption& option, ImportOptions& options) {
  const std::string_view value = option.value.value_or(std::string_view());
  const auto refused = [&option](std::string_view takes) { return option_value_problem(option, takes); };
  switch (option.key) {
    case drop_missing:
      options.drop_missing = true;
      return {};
    case keep_missing:
      options.keep_missing = true;
      return {};
    case detrend:
      options.detrend = true;
      return {};
    case trim_to_dip:
      options.trim_margin = option.value ? margin_from(value) : TRIM_MARGIN_DEFAULT;
      if (!options.trim_margin)
        return refused("a margin from 0 to 10 times the dip's width (--trim-to-dip=0.25)");
      return {};
    case delimiter:
      options.delimiter = delimiter_from(value);
      if (!options.delimiter) return refused("comma, semicolon, tab or blanks");
      return {};
    case columns: {
      const std::size_t comma = value.find(',');
      const std::optional<ColumnName> t =
          comma == std::string_view::npos ? std::nullopt : column_from(value.substr(0, comma));
      const std::optional<ColumnName> x =
          comma == std::string_view::npos ? std::nullopt : column_from(value.substr(comma + 1));
      if (!t || !x) return refused("T,X: two column numbers from 1 or header names");
      options.t_column = t;
      options.x_column = x;
      return {};
    }
    case first:
    case around_minimum: {
      const std::optional<int> rows = count_from(value, 1, MAX_POINTS);
      if (!rows) return refused("a number of rows from 1 to " + std::to_string(MAX_POINTS));
      (option.key == first ? options.first_rows : options.around_minimum) = *rows;
      return {};
    }
    case skip:
    case header_line: {
      const std::optional<int> line = count_from(value, option.key == skip ? 1 : 0, LINE_NUMBER_HIGHEST);
      if (!line) return refused(option.key == skip ? "a line number from 1" : "a line number from 0");
      (option.key == skip ? options.skip_lines : options.header_line) = *line;
      return {};
    }
    case every: {
      const std::optional<int> step = count_from(value, 1, LINE_NUMBER_HIGHEST);
      if (!step) return refused("a number of rows, 1 or more");
      options.every = *step;
      return {};
    }
    case time_unit: {
      const std::optional<TimeUnit> unit = time_unit_from(value);
      if (!unit) return refused("s, min, h or d");
      options.time_unit = *unit;
      return {};
    }
    case range: {
      const std::size_t colon = value.find(':');
      if (colon == std::string_view::npos || !is_range(value.substr(0, colon), value.substr(colon + 1))) {
        return refused("T1:T2, two numbers with T1 <= T2");
      }
      options.range_low = std::string(value.substr(0, colon));
      options.range_high = std::string(value.substr(colon + 1));
      return {};
    }
    case time_offset:
      if (value == "auto") {
        options.time_offset = ImportOptions::Offset::automatic;
      } else if (is_option_number(value)) {
        options.time_offset = ImportOptions::Offset::value;
        options.time_offset_value = value;
      } else {
        return refused("auto or a number");
      }
      return {};
    case date_order:
      options.date_order = date_order_from_name(value);
      if (!options.date_order) return refused("mdy, dmy or ymd");
      return {};
    case decimal_mark:
      options.decimal_mark = decimal_mark_from(value);
      if (!options.decimal_mark) return refused("point or comma");
      return {};
    default:
      return {};
  }
}

std::string table_options_clash(const ImportOptions& options) {
  switch (clash_of(options)) {
    case OptionClash::none:
      return {};
    case OptionClash::same_column:
      return "--columns names one column for both T and X";
    case OptionClash::first_and_around_minimum:
      return "--first and --around-minimum each choose the rows: give one of them";
    case OptionClash::skip_and_header_line:
      return "--skip and --header-line each say where the table starts: give one of them";
    case OptionClash::keep_and_drop_missing:
      return "--keep-missing refuses the rows that --drop-missing drops: give one of them";
  }
  return {};
}

}  // namespace kav::import
