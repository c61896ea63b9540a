// SPDX-License-Identifier: MIT
#include "run/console_reply.h"

#include "common/capacity.h"
#include "common/run_failure.h"

namespace kav {

std::size_t read_console_line(ByteInput& input, char* buffer, std::size_t capacity) {
  constexpr std::size_t limit = REPLY_LIMIT;
  std::size_t length = 0;
  bool held_cr = false;  // a CR that is part of the line only if no LF follows
  int byte = input.read_byte();
  if (byte == ByteInput::END) report_io_failure(CLASS_OPERATION, CODE_CONSOLE_END, CONSOLE_FILE_LABEL);
  while (byte != ByteInput::END && byte != '\n') {
    if (held_cr) {
      if (length < capacity) buffer[length] = '\r';
      ++length;
      held_cr = false;
    }
    if (byte == '\r') {
      held_cr = true;
    } else {
      if (length < capacity) buffer[length] = static_cast<char>(byte);
      ++length;
    }
    // A held CR is not counted yet, so the line is certainly too long here:
    // refuse it without reading on.
    if (length >= limit) break;
    byte = input.read_byte();
  }
  if (held_cr && byte == ByteInput::END) {
    if (length < capacity) buffer[length] = '\r';
    ++length;
  }
  if (length >= limit) report_io_failure(CLASS_DATA_FORMAT, CODE_REPLY_TOO_LONG, CONSOLE_FILE_LABEL);
  return length;
}

}  // namespace kav
