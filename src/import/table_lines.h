// The lines of a table file, one at a time, as spreadsheets, loggers and
// instruments write them: LF, CR LF and a lone CR all end a line, a UTF-8
// byte-order mark at the very start is dropped, and a byte 26 (Ctrl-Z) ends
// the data. A last line without a line end is a line like any other.
//
// Example: the bytes EF BB BF "t,x" CR LF "1,2" LF "3,4" give the lines
// "t,x", "1,2" and "3,4", numbered 1 to 3.
#pragma once

#include <cstddef>
#include <string_view>

namespace kav::import {

class TableLines {
 public:
  // Longest line held; a longer one is refused with its line number.
  static constexpr std::size_t LINE_CAPACITY = 65536;

  enum class Status { line, end, too_long, read_error };

  // Reads the descriptor through a buffer of its own; it does not own it.
  explicit TableLines(int fd) : fd_(fd) {}
  TableLines(const TableLines&) = delete;
  TableLines& operator=(const TableLines&) = delete;

  // The next line, without its line end. After end, too_long or read_error
  // every call gives the same again; read_error leaves errno set.
  Status next_line();

  std::string_view text() const { return {line_, length_}; }
  // 1 for the first line.
  int line_number() const { return line_number_; }

 private:
  static constexpr std::size_t READ_SIZE = 65536;
  static constexpr int END = -1;
  static constexpr int ERROR = -2;
  static constexpr int NO_BYTE = -3;

  int read_byte();

  int fd_;
  unsigned char buffer_[READ_SIZE] = {};
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  bool first_byte_ = true;  // a byte-order mark is looked for only at the start
  int held_ = NO_BYTE;      // a byte (or END, ERROR) read ahead and not yet used
  char line_[LINE_CAPACITY] = {};
  std::size_t length_ = 0;
  int line_number_ = 0;
  Status final_ = Status::end;
  bool finished_ = false;
};

}  // namespace kav::import
