// SPDX-License-Identifier: MIT
#include "picture/svg_stream.h"

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstring>

#include "picture/xml_text.h"

namespace kav::picture {
namespace {

// Room for any double with MAX_DECIMALS decimals: a sign, 309 integer
// digits, the point and the decimals.
constexpr std::size_t NUMBER_CAPACITY = 1 + 309 + 1 + SvgStream::MAX_DECIMALS;

// std::to_chars with a format and a precision writes what printf writes in
// the C locale, and never consults the process's locale.
void append_number(std::string& element, double value, std::chars_format form, int precision) {
  char number[NUMBER_CAPACITY];
  const std::to_chars_result written = std::to_chars(number, number + sizeof number, value, form, precision);
  if (written.ec != std::errc{}) throw SvgFormatError{EINVAL};
  element.append(number, written.ptr);
}

}  // namespace

void SvgStream::format(const char* pattern, ...) {
  element_.clear();
  std::va_list arguments;
  va_start(arguments, pattern);
  try {
    for (const char* at = pattern; *at != '\0';) {
      const char* const percent = std::strchr(at, '%');
      if (percent == nullptr) {
        element_.append(at);
        break;
      }
      element_.append(at, percent);
      at = percent + 1;
      if (*at == '%') {
        element_ += '%';
      } else if (*at == 's') {
        element_.append(va_arg(arguments, const char*));
      } else if (*at == 'g') {
        append_number(element_, va_arg(arguments, double), std::chars_format::general, 6);
      } else if (*at == '.') {
        ++at;
        int decimals = 0;
        if (*at == '*') {
          decimals = va_arg(arguments, int);
          ++at;
        } else {
          for (; *at >= '0' && *at <= '9' && decimals <= MAX_DECIMALS; ++at)
            decimals = decimals * 10 + (*at - '0');
        }
        if (*at != 'f' || decimals < 0 || decimals > MAX_DECIMALS) throw SvgFormatError{EINVAL};
        append_number(element_, va_arg(arguments, double), std::chars_format::fixed, decimals);
      } else {
        throw SvgFormatError{EINVAL};
      }
      ++at;
    }
  } catch (...) {
    va_end(arguments);
    throw;
  }
  va_end(arguments);
  output_.write(element_.data(), element_.size());
}

void SvgStream::text(std::string_view content) {
  raw(xml_escaped(content));
}

}  // namespace kav::picture
