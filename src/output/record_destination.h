// SPDX-License-Identifier: MIT
// Where the lines of free-format records go: a report file (the lines
// gathered in a block, each then CR LF) or the console (first column
// consumed, line end pending; see console_output.h).
#pragma once

#include <cstddef>

#include "common/byte_stream.h"
#include "common/capacity.h"

namespace kav {

// The room a line has after its characters, for the CR LF that a file
// writes after it.
inline constexpr int LINE_END_ROOM = 2;
// The bytes a line is built in: its characters and the room after them.
inline constexpr int LINE_ROOM = LINE_CAPACITY + LINE_END_ROOM;

class RecordDestination {
 public:
  // Where the next line is built, in place: LINE_ROOM bytes, valid until the
  // next write_line or flush_lines.
  char* line_room() const { return line_room_; }
  // A completed line, its leading blank included, built at line_room(). The
  // LINE_END_ROOM bytes after it belong to the line's room and may be
  // overwritten.
  virtual void write_line(char* line, int length) = 0;
  // Passes on the lines still gathered: the end of a run of records.
  virtual void flush_lines() {}

 protected:
  explicit RecordDestination(char* line_room) : line_room_(line_room) {}
  ~RecordDestination() = default;
  char* line_room_;
};

// A text file: each line exactly as built, leading blank included, then CR LF.
// The lines are built in place in a block that goes out in one write when the
// next line might not fit, and at flush_lines: the output sees a few large
// writes instead of one a line, and no line is copied before then.
class FileRecords final : public RecordDestination {
 public:
  explicit FileRecords(ByteOutput& output) : RecordDestination(block_), output_(output) {}
  FileRecords(const FileRecords&) = delete;
  FileRecords& operator=(const FileRecords&) = delete;
  void write_line(char* line, int length) override;
  void flush_lines() override;

  static constexpr std::size_t BLOCK_SIZE = 8192;  // no write is larger
  static_assert(BLOCK_SIZE >= LINE_ROOM);

 private:
  ByteOutput& output_;
  std::size_t filled_ = 0;  // the bytes of whole lines before line_room_
  char block_[BLOCK_SIZE];
};

}  // namespace kav
