// SPDX-License-Identifier: MIT
// t − OFFSET computed exactly on the decimal texts, so that the number kav
// reads is the nearest float to the true difference (and not to the
// difference of two numbers already rounded), and the offset that
// --time-offset auto chooses.
//
// Example: "1700000142.25" − "1700000000" is "142.25"; auto for t from
// 1700000142 to 1700000441 (a range of 299, three digits) is the first t cut
// to a multiple of 1000: "1700000000".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kav::import {

// Both are numbers of a table (a point for the decimal separator, E, e, D or
// d exponents). The exact difference as a plain decimal ("-0.5", "142.25",
// "0"), or nothing when it takes more characters than kav reads in one value.
std::optional<std::string> subtract_decimal(std::string_view value, std::string_view offset);

// start + n × increment exactly, as a plain decimal ("12.5" + 3 × "0.002"
// is "12.506"), or nothing when it takes more characters than kav reads in
// one value. Both are numbers of a table.
std::optional<std::string> add_multiple_decimal(std::string_view start, std::string_view increment,
                                                std::uint32_t n);

// The offset for t whose range (largest minus smallest) is `range`: the
// first t cut toward zero to a multiple of the power of ten just above the
// range; "0" where that leaves nothing.
std::string automatic_offset(std::string_view first_t, long double range);

}  // namespace kav::import
