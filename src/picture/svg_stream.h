// SPDX-License-Identifier: MIT
// Writes SVG markup to a byte output, with printf-style formatting for the
// elements and their coordinates.
#pragma once

#include <string>
#include <string_view>

#include "common/byte_stream.h"

namespace kav::picture {

// An element that cannot be formatted (a conversion that format does not
// write, or a precision beyond MAX_DECIMALS), with the host's error number
// (EINVAL). Whoever writes the picture reports it as the failure of the
// picture's file, so that no picture with an element missing is ever left
// behind.
struct SvgFormatError {
  int error_number;
};

class SvgStream {
 public:
  // Decimals that "%.*f" takes at most.
  static constexpr int MAX_DECIMALS = 40;

  explicit SvgStream(ByteOutput& output) : output_(output) {}

  // Markup written as it is.
  void raw(std::string_view markup) { output_.write(markup.data(), markup.size()); }
  // Markup composed by a printf format; one element at a time. The numbers
  // are written as printf writes them in the C locale, whatever locale the
  // process has set (SVG wants "105.09", never "105,09"). The conversions:
  //   %s            a string
  //   %g            a double in printf's %g (six significant digits)
  //   %.Nf, %.*f    a double with N decimals (N from the pattern, or an int
  //                 argument up to MAX_DECIMALS)
  //   %%            a percent sign
  // Throws SvgFormatError for any other, and then writes nothing of the
  // element.
  [[gnu::format(printf, 2, 3)]] void format(const char* pattern, ...);
  // Text of unknown content, escaped for XML.
  void text(std::string_view content);

 private:
  ByteOutput& output_;
  std::string element_;  // the element being composed; its room is kept from one to the next
};

}  // namespace kav::picture
