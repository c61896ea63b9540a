#include "import/table_lines.h"

#include "common/descriptor.h"

namespace kav::import {

namespace {

constexpr int CR = 13;
constexpr int LF = 10;
constexpr int DATA_END = 26;

}  // namespace

int TableLines::read_byte() {
  if (held_ != NO_BYTE) {
    const int byte = held_;
    held_ = NO_BYTE;
    return byte;
  }
  if (position_ == filled_) {
    if (at_end_) return END;
    if (failed_) return ERROR;
    std::size_t count = 0;
    if (read_retrying(fd_, buffer_, READ_SIZE, count) != 0) {
      failed_ = true;
      return ERROR;
    }
    if (count == 0) {
      at_end_ = true;
      return END;
    }
    filled_ = count;
    position_ = 0;
  }
  return buffer_[position_++];
}

TableLines::Status TableLines::next_line() {
  if (finished_) return final_;
  length_ = 0;
  if (first_byte_) {
    first_byte_ = false;
    // A byte-order mark: EF BB BF. Anything else at the start is data: the
    // bytes that matched so far begin the first line.
    static constexpr unsigned char MARK[] = {0xEF, 0xBB, 0xBF};
    for (std::size_t matched = 0; matched < sizeof MARK; ++matched) {
      const int byte = read_byte();
      if (byte != MARK[matched]) {
        for (std::size_t i = 0; i < matched; ++i) line_[length_++] = static_cast<char>(MARK[i]);
        held_ = byte;
        break;
      }
    }
  }

  bool any = length_ > 0;
  for (;;) {
    const int byte = read_byte();
    if (byte == ERROR) {
      finished_ = true;
      final_ = Status::read_error;
      return final_;
    }
    if (byte == END || byte == DATA_END) {
      finished_ = true;
      final_ = Status::end;
      if (!any) return Status::end;
      ++line_number_;
      return Status::line;
    }
    any = true;
    if (byte == LF) break;
    if (byte == CR) {
      // CR LF is one line end; a lone CR ends the line by itself.
      const int next = read_byte();
      if (next != LF) held_ = next;
      break;
    }
    if (length_ == LINE_CAPACITY) {
      ++line_number_;
      finished_ = true;
      final_ = Status::too_long;
      return final_;
    }
    line_[length_++] = static_cast<char>(byte);
  }
  ++line_number_;
  return Status::line;
}

}  // namespace kav::import
