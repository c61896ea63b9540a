// SPDX-License-Identifier: MIT
// One cell of a table as a number of the series file.
//
// A cell is a number when it is an optional sign, digits with at most one
// decimal point (at least one digit), and optionally an exponent: E, e, D or
// d, an optional sign and at least one digit. Where the decimal comma is
// allowed, a comma stands for the point. That is stricter than what kav
// accepts in a series file, on purpose: a lone "-" or "." (often a missing
// value), "1.5-3" or a date such as "2024-05-01" are not numbers of a table.
//
// The number's text is copied as written, a decimal comma becoming a point,
// so that kav reads exactly the value the table holds; its value is checked
// with kav's own conversion. "1,25E-3" becomes "1.25E-3".
#pragma once

#include <string_view>

#include "common/capacity.h"

namespace kav::import {

struct TableNumber {
  enum class Status {
    number,        // text() and value hold it
    empty,         // nothing in the cell
    not_a_number,  // not the syntax above
    not_finite,    // NaN or an infinity, in one of the usual spellings
    out_of_range,  // beyond the largest single-precision number
    underflow,     // not zero, yet kav would read 0
    too_long,      // more characters than kav holds for one value
  };

  Status status = Status::empty;
  float value = 0.0f;  // as kav reads the text
  char digits[VALUE_FIELD_CAPACITY] = {};
  int length = 0;

  std::string_view text() const { return {digits, static_cast<std::size_t>(length)}; }
};

TableNumber read_table_number(std::string_view cell, bool decimal_comma);

// True when the cell reads as a number (status number).
bool is_table_number(std::string_view cell, bool decimal_comma);

}  // namespace kav::import
