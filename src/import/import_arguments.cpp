// SPDX-License-Identifier: MIT
#include "import/import_arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>

#include "common/capacity.h"
#include "kav/types.h"

namespace kav::import {

namespace {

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

ImportArguments usage_error(std::string message) {
  ImportArguments parsed;
  parsed.action = ImportArguments::Action::usage_error;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

ImportArguments parse_import_arguments(const std::vector<std::string_view>& arguments) {
  ImportArguments parsed;
  std::vector<std::string_view> names;
  bool options_ended = false;
  bool check = false;
  bool conversion_option = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (options_ended || argument.size() < 2 || argument.front() != '-') {
      names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      parsed.action = ImportArguments::Action::help;
      return parsed;
    }
    if (argument == "--version") {
      parsed.action = ImportArguments::Action::version;
      return parsed;
    }
    if (argument == "--check") {
      check = true;
      continue;
    }
    // --name VALUE or --name=VALUE.
    std::string_view option = argument;
    std::optional<std::string_view> value;
    if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
      option = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (option == "--drop-missing" && !value) {
      parsed.options.drop_missing = true;
      conversion_option = true;
      continue;
    }
    if (option == "--detrend") {
      if (value) return usage_error("--detrend takes no value");
      parsed.options.detrend = true;
      conversion_option = true;
      continue;
    }
    // --trim-to-dip or --trim-to-dip=MARGIN: its value only after "=".
    if (option == "--trim-to-dip") {
      float margin = TRIM_MARGIN_DEFAULT;
      if (value) {
        const char* end = value->data() + value->size();
        const auto [stop, error] = std::from_chars(value->data(), end, margin);
        if (value->empty() || error != std::errc{} || stop != end || !std::isfinite(margin) ||
            margin < 0.0f || margin > TRIM_MARGIN_HIGHEST) {
          return usage_error(
              "--trim-to-dip takes a margin from 0 to 10 times the dip's width, as --trim-to-dip=0.25");
        }
      }
      parsed.options.trim_margin = margin;
      conversion_option = true;
      continue;
    }
    static constexpr std::string_view VALUED[] = {"--delimiter",      "--columns",    "--first", "--skip",
                                                  "--header-line",    "--time-unit",  "--range", "--every",
                                                  "--around-minimum", "--time-offset"};
    if (std::find(std::begin(VALUED), std::end(VALUED), option) == std::end(VALUED)) {
      return usage_error("unknown option " + std::string(argument));
    }
    if (!value) {
      if (i + 1 == arguments.size()) return usage_error(std::string(option) + " needs a value");
      value = arguments[++i];
    }
    conversion_option = true;
    if (option == "--delimiter") {
      parsed.options.delimiter = delimiter_from(*value);
      if (!parsed.options.delimiter) {
        return usage_error("--delimiter takes comma, semicolon, tab or blanks, not \"" + std::string(*value) +
                           "\"");
      }
    } else if (option == "--columns") {
      const std::size_t comma = value->find(',');
      const std::optional<ColumnName> t =
          comma == std::string_view::npos ? std::nullopt : column_from(value->substr(0, comma));
      const std::optional<ColumnName> x =
          comma == std::string_view::npos ? std::nullopt : column_from(value->substr(comma + 1));
      if (!t || !x) return usage_error("--columns takes T,X: two column numbers from 1 or header names");
      if (t->number > 0 && t->number == x->number)
        return usage_error("--columns names one column for both T and X");
      parsed.options.t_column = t;
      parsed.options.x_column = x;
    } else if (option == "--first" || option == "--around-minimum") {
      const std::optional<int> rows = count_from(*value, 1, MAX_POINTS);
      if (!rows) {
        return usage_error(std::string(option) + " takes a number of rows from 1 to " +
                           std::to_string(MAX_POINTS));
      }
      (option == "--first" ? parsed.options.first_rows : parsed.options.around_minimum) = *rows;
    } else if (option == "--skip" || option == "--header-line") {
      const std::optional<int> line = count_from(*value, option == "--skip" ? 1 : 0, LINE_NUMBER_HIGHEST);
      if (!line) return usage_error(std::string(option) + " takes a line number");
      (option == "--skip" ? parsed.options.skip_lines : parsed.options.header_line) = *line;
    } else if (option == "--every") {
      const std::optional<int> every = count_from(*value, 1, LINE_NUMBER_HIGHEST);
      if (!every) return usage_error("--every takes a number of rows, 1 or more");
      parsed.options.every = *every;
    } else if (option == "--time-unit") {
      const std::optional<TimeUnit> unit = time_unit_from(*value);
      if (!unit) return usage_error("--time-unit takes s, min, h or d");
      parsed.options.time_unit = *unit;
    } else if (option == "--range") {
      const std::size_t colon = value->find(':');
      const std::string_view low = value->substr(0, colon), high = value->substr(colon + 1);
      if (colon == std::string_view::npos || !is_range(low, high)) {
        return usage_error("--range takes T1:T2, two numbers with T1 <= T2");
      }
      parsed.options.range_low = std::string(low);
      parsed.options.range_high = std::string(high);
    } else {
      if (*value == "auto") {
        parsed.options.time_offset = ImportOptions::Offset::automatic;
      } else if (is_option_number(*value)) {
        parsed.options.time_offset = ImportOptions::Offset::value;
        parsed.options.time_offset_value = *value;
      } else {
        return usage_error("--time-offset takes auto or a number");
      }
    }
  }

  if (parsed.options.first_rows > 0 && parsed.options.around_minimum > 0) {
    return usage_error("--first and --around-minimum each choose the rows: give one of them");
  }
  if (parsed.options.skip_lines >= 0 && parsed.options.header_line >= 0) {
    return usage_error("--skip and --header-line each say where the table starts: give one of them");
  }
  if (check) {
    if (conversion_option) return usage_error("--check takes no other option");
    if (names.size() != 1) return usage_error("--check takes one series file");
    parsed.action = ImportArguments::Action::check;
    parsed.series = names[0];
    return parsed;
  }
  if (names.empty()) return usage_error("no table named");
  if (names.size() > 2) return usage_error("too many names: TABLE and SERIES at most");
  parsed.action = ImportArguments::Action::convert;
  parsed.table = names[0];
  parsed.series = names.size() == 2 ? std::string(names[1]) : default_series_name(names[0]);
  return parsed;
}

std::string default_series_name(std::string_view table) {
  const std::size_t slash = table.rfind('/');
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  // A compressed table is named by what it holds: data.csv.gz gives data.dat.
  constexpr std::string_view GZIP_EXTENSION = ".gz";
  if (table.size() > base + GZIP_EXTENSION.size() && table.ends_with(GZIP_EXTENSION)) {
    table.remove_suffix(GZIP_EXTENSION.size());
  }
  const std::size_t dot = table.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > base;
  if (!has_extension) return std::string(table) + ".dat";
  return std::string(table.substr(0, dot)) + ".dat";
}

}  // namespace kav::import
