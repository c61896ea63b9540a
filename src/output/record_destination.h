// Where the lines of free-format records go: a report file (every line
// written as built, then CR LF) or the console (first column consumed, line
// end pending; see console_output.h).
#pragma once

#include "common/byte_stream.h"

namespace kav {

class RecordDestination {
 public:
  // A completed line, its leading blank included.
  virtual void write_line(const char* line, int length) = 0;

 protected:
  ~RecordDestination() = default;
};

// A text file: each line exactly as built, leading blank included, then CR LF.
class FileRecords final : public RecordDestination {
 public:
  explicit FileRecords(ByteOutput& output) : output_(output) {}
  void write_line(const char* line, int length) override;

 private:
  ByteOutput& output_;
};

}  // namespace kav
