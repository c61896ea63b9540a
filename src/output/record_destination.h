// Where the lines of free-format records go: a report file (every line
// written as built, then CR LF) or the console (first column consumed, line
// end pending; see console_output.h).
#pragma once

#include "common/byte_stream.h"

namespace kav {

// The room a line has after its characters, for the CR LF that a file
// writes after it.
inline constexpr int LINE_END_ROOM = 2;

class RecordDestination {
 public:
  // A completed line, its leading blank included. The LINE_END_ROOM bytes
  // after it belong to the line's buffer and may be overwritten.
  virtual void write_line(char* line, int length) = 0;

 protected:
  ~RecordDestination() = default;
};

// A text file: each line exactly as built, leading blank included, then CR LF.
class FileRecords final : public RecordDestination {
 public:
  explicit FileRecords(ByteOutput& output) : output_(output) {}
  void write_line(char* line, int length) override;

 private:
  ByteOutput& output_;
};

}  // namespace kav
