// SPDX-License-Identifier: MIT
#include "output/console_output.h"

#include <cstring>

#include "common/capacity.h"

namespace kav {

void ConsoleOutput::write_line(char* line, int length) {
  // The CR LF that ends the previous line, if any, and this line's text (its
  // first character consumed) in one write.
  char bytes[2 + LINE_CAPACITY];
  std::size_t count = 0;
  if (line_end_pending_ || prompt_unfinished_) {
    bytes[count++] = '\r';
    bytes[count++] = '\n';
  }
  line_end_pending_ = false;
  prompt_unfinished_ = false;
  // A record of length 0 or 1 has no text to show but still owes its line end, so it becomes an
  // empty line.
  if (length > 1) {
    std::memcpy(bytes + count, line + 1, static_cast<std::size_t>(length - 1));
    count += static_cast<std::size_t>(length - 1);
  }
  if (count > 0) output_.write(bytes, count);
  line_end_pending_ = true;
}

void ConsoleOutput::write_prompt(std::string_view record_text) {
  finish_line();
  // For an empty text, size() - 1 would wrap round to a huge length.
  if (record_text.size() > 1) output_.write(record_text.data() + 1, record_text.size() - 1);
  prompt_unfinished_ = true;
}

void ConsoleOutput::write_message_line(std::string_view text) {
  finish_line();
  output_.write(text.data(), text.size());
  output_.write("\r\n", 2);
}

void ConsoleOutput::write_direct_prompt(std::string_view text) {
  finish_line();
  output_.write(text.data(), text.size());
  prompt_unfinished_ = true;
}

void ConsoleOutput::before_reply() {
  if (line_end_pending_) {
    output_.write("\r\n", 2);
    line_end_pending_ = false;
  }
}

void ConsoleOutput::after_reply() {
  line_end_pending_ = false;
  prompt_unfinished_ = false;
}

void ConsoleOutput::finish_line() {
  if (line_end_pending_ || prompt_unfinished_) output_.write("\r\n", 2);
  line_end_pending_ = false;
  prompt_unfinished_ = false;
}

void ConsoleOutput::open_block() {
  output_.write("\r\n", 2);
  line_end_pending_ = false;
  prompt_unfinished_ = false;
}

// The flags are neither read nor changed, so the caller settles the previous line first, with
// finish_line or open_block, and supplies its own line ends.
void ConsoleOutput::write_raw(std::string_view bytes) {
  output_.write(bytes.data(), bytes.size());
}

}  // namespace kav
