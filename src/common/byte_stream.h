// Byte sources and sinks. The run reads the series and the console replies
// through a ByteInput and writes the report and the console through a
// ByteOutput, so that the same code serves real files, the console and the
// in-memory streams of tests and fuzzers.
#pragma once

#include <cstddef>

namespace kav {

class ByteInput {
 public:
  static constexpr int END = -1;
  // The next byte (0..255), or END at the end of the input. A read error ends
  // the run with the failure of the file being read.
  virtual int read_byte() = 0;

 protected:
  ~ByteInput() = default;
};

class ByteOutput {
 public:
  // Writes the bytes (through a buffer where the sink has one). A write error
  // ends the run with the failure of the file being written.
  virtual void write(const char* bytes, std::size_t count) = 0;
  // Writes out whatever a buffer still holds.
  virtual void flush() {}

 protected:
  ~ByteOutput() = default;
};

}  // namespace kav
