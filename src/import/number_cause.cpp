// SPDX-License-Identifier: MIT
#include "import/number_cause.h"

#include "import/ascii_text.h"
#include "import/date_order.h"
#include "import/iso_time.h"
#include "import/table_number.h"

namespace kav::import {

namespace {

// Digits in groups of three after a first group of one to three, with
// `separator` between the groups, and optionally a decimal part after
// `point`: "1.003,5" with separator "." and point ",".
bool is_grouped(std::string_view cell, std::string_view separator, char point) {
  std::size_t i = 0;
  if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
  std::size_t first = 0;
  while (i < cell.size() && is_digit(cell[i])) ++i, ++first;
  // Four or more leading digits cannot be a first group: "1234.567" is not grouped.
  if (first == 0 || first > 3) return false;
  int groups = 0;
  // At the end of the cell substr gives an empty view, which differs from the separator and ends
  // the loop.
  while (cell.substr(i, separator.size()) == separator) {
    i += separator.size();
    // Exactly three digits must follow each separator. "1,5" fails here, which leaves it to the
    // decimal comma test in likely_cause.
    for (int k = 0; k < 3; ++k, ++i) {
      if (i >= cell.size() || !is_digit(cell[i])) return false;
    }
    ++groups;
  }
  // Without this, a plain "12" or "12,5" would count as grouped.
  if (groups == 0) return false;
  if (i < cell.size() && cell[i] == point) {
    ++i;
    while (i < cell.size() && is_digit(cell[i])) ++i;
  }
  return i == cell.size();
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// A date written otherwise than ISO's year-month-day, alone or with a time
// of day: the orders it reads in, and the option that names one.
std::string date_cause(std::string_view cell) {
  const unsigned orders = date_orders_of(cell) | date_orders_of(cell, true);
  if (orders == 0) return "";
  std::string words, options;
  for (const DateOrder order : {DateOrder::mdy, DateOrder::dmy, DateOrder::ymd}) {
    if (!has_date_order(orders, order)) continue;
    words += (words.empty() ? "" : " or ") + std::string(date_order_words(order));
    options +=
        (options.empty() ? "--date-order " : " or --date-order ") + std::string(date_order_name(order));
  }
  return "a date written " + words + ": " + options + " reads it as a time stamp";
}

}  // namespace

bool is_missing_value(std::string_view cell) {
  static constexpr std::string_view WORDS[] = {"", "nan", "na", "n/a", "null", "none", "+nan", "-nan"};
  for (const std::string_view word : WORDS) {
    if (equal_ignoring_case(cell, word)) return true;
  }
  return false;
}

std::string likely_cause(std::string_view cell, bool decimal_comma) {
  static constexpr std::string_view SEPARATORS[] = {".", ",", " ", "'", "\xC2\xA0", "\xE2\x80\xAF"};
  for (const std::string_view separator : SEPARATORS) {
    for (const char point : {'.', ','}) {
      if (separator.size() == 1 && separator[0] == point) continue;
      if (!is_grouped(cell, separator, point)) continue;
      // "1,005" alone is a decimal comma where one is read.
      if (separator == "," && decimal_comma && cell.find('.') == std::string_view::npos) continue;
      const std::string shown = separator == "\xC2\xA0"       ? "a no-break space"
                                : separator == "\xE2\x80\xAF" ? "a narrow no-break space"
                                : separator == " "            ? "a blank"
                                                              : quoted(separator);
      return "a thousands separator " + shown +
             " between digit groups, under another decimal mark than the one the column's numbers write";
    }
  }
  if (is_missing_value(cell)) return "a missing value: " + std::string(KEPT_MISSING);
  if (cell == "-" || cell == "--" || cell == "?") {
    return "a mark for a missing value? Only an empty cell, NaN, NA, N/A, null or None is taken for one "
           "(and its row dropped)";
  }
  if (cell.size() == 10 && cell[4] == '-' && cell[7] == '-' && is_digit(cell[0])) {
    return "a date without a time of day: time stamps are read as date and time, as in 2024-03-04T10:22:31";
  }
  if (const std::string fault = time_stamp_fault(cell); !fault.empty()) {
    return "a time stamp with " + fault;
  }
  if (const std::string date = date_cause(cell); !date.empty()) return date;
  if (cell.size() >= 5 && is_digit(cell[0]) && (cell[1] == ':' || cell[2] == ':')) {
    return "a time of day without a date: time stamps are read as date and time, as in 2024-03-04T10:22:31";
  }
  if (!decimal_comma && cell.find(',') != std::string_view::npos && is_table_number(cell, true)) {
    return "a decimal comma, which is read only where semicolons or tabs separate the cells";
  }
  // A number with something after it: a unit, a percent sign.
  std::size_t i = 0;
  if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
  while (i < cell.size() && (is_digit(cell[i]) || cell[i] == '.' || (decimal_comma && cell[i] == ','))) ++i;
  if (i > 0 && i < cell.size() && is_table_number(cell.substr(0, i), decimal_comma)) {
    std::string_view rest = cell.substr(i);
    const bool minus_exponent = rest.size() > 1 && rest[0] == '-' && is_digit(rest[1]);
    if (minus_exponent) {
      return "an exponent without its letter: write " + std::string(cell.substr(0, i)) + "E" +
             std::string(rest);
    }
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return "a unit or sign after the number (" + quoted(rest.substr(0, 12)) + "): export the numbers alone";
  }
  return "";
}

}  // namespace kav::import
