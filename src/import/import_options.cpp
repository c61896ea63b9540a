// SPDX-License-Identifier: MIT
// The words of the import's choices, and the checks that every caller
// (the command line, Python's keywords) makes the same way.
#include "import/import_options.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "import/table_number.h"

namespace kav::import {

std::string_view time_unit_name(TimeUnit unit) {
  switch (unit) {
    case TimeUnit::seconds:
      return "s";
    case TimeUnit::minutes:
      return "min";
    case TimeUnit::hours:
      return "h";
    case TimeUnit::days:
      return "d";
  }
  return "s";
}

std::optional<Delimiter> delimiter_from(std::string_view text) {
  if (text == "comma" || text == ",") return Delimiter::comma;
  if (text == "semicolon" || text == ";") return Delimiter::semicolon;
  if (text == "tab" || text == "\t") return Delimiter::tab;
  if (text == "blanks" || text == "blank" || text == "space" || text == " ") return Delimiter::blanks;
  return std::nullopt;
}

std::optional<TimeUnit> time_unit_from(std::string_view text) {
  static constexpr std::pair<std::string_view, TimeUnit> UNITS[] = {
      {"s", TimeUnit::seconds}, {"min", TimeUnit::minutes}, {"h", TimeUnit::hours}, {"d", TimeUnit::days}};
  const auto unit = std::find_if(std::begin(UNITS), std::end(UNITS),
                                 [&text](const auto& known) { return known.first == text; });
  if (unit == std::end(UNITS)) return std::nullopt;
  return unit->second;
}

bool is_option_number(std::string_view text) {
  return is_table_number(text, false);
}

bool is_range(std::string_view low, std::string_view high) {
  return is_option_number(low) && is_option_number(high) &&
         read_table_number(low, false).value <= read_table_number(high, false).value;
}

OptionClash clash_of(const ImportOptions& options) {
  if (options.t_column && options.x_column && options.t_column->number > 0 &&
      options.t_column->number == options.x_column->number) {
    return OptionClash::same_column;
  }
  if (options.first_rows > 0 && options.around_minimum > 0) return OptionClash::first_and_around_minimum;
  if (options.skip_lines >= 0 && options.header_line >= 0) return OptionClash::skip_and_header_line;
  if (options.keep_missing && options.drop_missing) return OptionClash::keep_and_drop_missing;
  return OptionClash::none;
}

}  // namespace kav::import
