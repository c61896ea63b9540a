#include "picture/svg_stream.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "picture/xml_text.h"

namespace kav::picture {

void SvgStream::format(const char* pattern, ...) {
  char line[512];
  std::va_list arguments;
  va_start(arguments, pattern);
  const int length = std::vsnprintf(line, sizeof line, pattern, arguments);
  va_end(arguments);
  if (length < 0) throw SvgFormatError{errno};
  if (static_cast<std::size_t>(length) < sizeof line) {
    output_.write(line, static_cast<std::size_t>(length));
    return;
  }
  // A long element (a huge coordinate printed in full): format it again into
  // a buffer of the size needed.
  std::vector<char> long_line(static_cast<std::size_t>(length) + 1);
  va_start(arguments, pattern);
  const int long_length = std::vsnprintf(long_line.data(), long_line.size(), pattern, arguments);
  va_end(arguments);
  if (long_length != length) throw SvgFormatError{long_length < 0 ? errno : EIO};
  output_.write(long_line.data(), static_cast<std::size_t>(length));
}

void SvgStream::text(std::string_view content) {
  raw(xml_escaped(content));
}

}  // namespace kav::picture
