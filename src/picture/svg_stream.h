// Writes SVG markup to a byte output, with printf-style formatting for the
// elements and their coordinates.
#pragma once

#include <string_view>

#include "common/byte_stream.h"

namespace kav::picture {

// An element that cannot be formatted (vsnprintf fails: an encoding error, or
// an element beyond INT_MAX bytes), with the host's error number. Whoever
// writes the picture reports it as the failure of the picture's file, so that
// no picture with an element missing is ever left behind.
struct SvgFormatError {
  int error_number;
};

class SvgStream {
 public:
  explicit SvgStream(ByteOutput& output) : output_(output) {}

  // Markup written as it is.
  void raw(std::string_view markup) { output_.write(markup.data(), markup.size()); }
  // Markup composed by a printf format; one element at a time. Throws
  // SvgFormatError when the element cannot be formatted.
  [[gnu::format(printf, 2, 3)]] void format(const char* pattern, ...);
  // Text of unknown content, escaped for XML.
  void text(std::string_view content);

 private:
  ByteOutput& output_;
};

}  // namespace kav::picture
