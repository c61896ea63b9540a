// SPDX-License-Identifier: MIT
// Why a cell that was meant as a number is not read as one: the likeliest
// cause, in words a user can act on, for the messages that point at it.
//
//   "1.003,5"     a thousands separator "." (digit groups of three) where
//                 the column writes decimal points
//   "1,5" where commas separate the cells: a decimal comma
//   "12.5 V"      a unit after the number
//   "2024-03-04"  a date without a time of day; "10:22:31" a time of day
//   "3/4/2024 11:00:00 AM"  a date in another order than ISO's (--date-order)
//   "2024-02-30T10:00"      a time stamp with a field past its limit
//   "1.5-3"       an exponent without its letter
//   "NA"          a missing value (a row without one is dropped, unless
//                 --keep-missing); "-", "?" a mark for one
// Empty when none of these fits.
#pragma once

#include <string>
#include <string_view>

namespace kav::import {

std::string likely_cause(std::string_view cell, bool decimal_comma);

// NaN, NA, N/A, null and the like, in any case, and an empty cell: the
// values whose rows are dropped (refused with --keep-missing).
bool is_missing_value(std::string_view cell);

// What a refusal of a missing value adds, in parentheses.
inline constexpr std::string_view KEPT_MISSING = "without --keep-missing the row is dropped";

}  // namespace kav::import
