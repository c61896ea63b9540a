// SPDX-License-Identifier: MIT
// A number in printf's %g form with a given precision ("%.17g"), as the C
// locale writes it, whatever locale the process or the C++ library has set:
// std::to_chars never consults a locale, where printf and an ostream would
// write "1,5" (or group the digits, "1.234,5") under a German one.
//
//   general_text(1.5, 6)        ->  "1.5"
//   general_text(0.1, 17)       ->  "0.10000000000000001"
//   general_text(1e300, 6)      ->  "1e+300"
#pragma once

#include <charconv>
#include <string>

namespace kav {

template <typename Real>
std::string general_text(Real value, int precision) {
  // A sign, 1 digit, the point, the other digits, "e-4951".
  char text[8 + 40 + 8];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
  return std::string(text, end.ptr);
}

}  // namespace kav
