/*
 * Cuts the text at each LF, so that show_name gets one line at a time without its line end, and
 * puts the LF back afterwards.
 */
#include "import/shown_message.h"

#include "common/shown_name.h"

namespace kav::import {

std::string shown_message(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const std::size_t at = shown.size();
    shown.resize(at + line.size() * SHOWN_BYTES_PER_BYTE);
    // Cuts the room reserved above down to the length show_name returned.
    shown.resize(at + show_name(line, shown.data() + at, line.size() * SHOWN_BYTES_PER_BYTE));
    if (end == std::string_view::npos) break;
    shown.push_back('\n');
    text.remove_prefix(end + 1);
  }
  return shown;
}

}  // namespace kav::import
