// SPDX-License-Identifier: MIT
#include "import/table_number.h"

#include <cstddef>

#include "import/ascii_text.h"
#include "series/decimal_conversion.h"

namespace kav::import {

namespace {

// NaN, inf, infinity, each with an optional sign, in any case.
bool is_not_finite_spelling(std::string_view cell) {
  if (!cell.empty() && (cell.front() == '+' || cell.front() == '-')) cell.remove_prefix(1);
  return equal_ignoring_case(cell, "nan") || equal_ignoring_case(cell, "inf") ||
         equal_ignoring_case(cell, "infinity");
}

// The syntax of a table number; where it holds, the position of the decimal
// separator (or npos).
bool has_number_syntax(std::string_view cell, bool decimal_comma, std::size_t& separator) {
  separator = std::string_view::npos;
  std::size_t i = 0;
  if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
  int mantissa_digits = 0;
  while (i < cell.size() && is_digit(cell[i])) ++i, ++mantissa_digits;
  if (i < cell.size() && (cell[i] == '.' || (decimal_comma && cell[i] == ','))) {
    separator = i++;
    while (i < cell.size() && is_digit(cell[i])) ++i, ++mantissa_digits;
  }
  // The count covers both sides of the separator, so "5." and ".5" pass while "." and "+" fail.
  if (mantissa_digits == 0) return false;
  if (i < cell.size()) {
    const char letter = lower(cell[i]);
    if (letter != 'e' && letter != 'd') return false;
    ++i;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
    int exponent_digits = 0;
    while (i < cell.size() && is_digit(cell[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == cell.size();
}

}  // namespace

TableNumber read_table_number(std::string_view cell, bool decimal_comma) {
  TableNumber number;
  if (cell.empty()) return number;
  std::size_t separator = std::string_view::npos;
  if (!has_number_syntax(cell, decimal_comma, separator)) {
    number.status =
        is_not_finite_spelling(cell) ? TableNumber::Status::not_finite : TableNumber::Status::not_a_number;
    return number;
  }
  // Must come before the copy, as digits has exactly this many places. A text that fills them all
  // fits, because text() goes by length and needs no terminator.
  if (cell.size() > static_cast<std::size_t>(VALUE_FIELD_CAPACITY)) {
    number.status = TableNumber::Status::too_long;
    return number;
  }
  for (std::size_t i = 0; i < cell.size(); ++i) number.digits[i] = i == separator ? '.' : cell[i];
  number.length = static_cast<int>(cell.size());

  // The value as kav reads the text, by kav's own conversion.
  const SingleConversion converted = convert_to_single(number.text());
  if (converted.status != SingleConversion::Status::converted) {
    number.status = TableNumber::Status::out_of_range;
    return number;
  }
  number.value = converted.value;
  // A zero is either written as one or lost in conversion. The parsed digits tell them apart:
  // "0.00" stays a number, "1e-60" becomes an underflow.
  if (converted.value == 0.0f) {
    DecimalNumber decimal;
    if (parse_decimal_field(number.text(), decimal) && decimal.digit_count > 0) {
      number.status = TableNumber::Status::underflow;
      return number;
    }
  }
  number.status = TableNumber::Status::number;
  return number;
}

bool is_table_number(std::string_view cell, bool decimal_comma) {
  std::size_t separator = std::string_view::npos;
  return has_number_syntax(cell, decimal_comma, separator);
}

}  // namespace kav::import
