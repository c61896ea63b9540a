// SPDX-License-Identifier: MIT
// Plain ASCII tests on the bytes of a table, the same whatever the locale:
// the tables' words (units, keys, index names) compare case-blind in ASCII.
#pragma once

#include <algorithm>
#include <string_view>

namespace kav::import {

inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

inline bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether a and b are the same text but for the case of ASCII letters.
inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) { return lower(p) == lower(q); });
}

}  // namespace kav::import
