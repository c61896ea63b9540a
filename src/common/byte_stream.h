// SPDX-License-Identifier: MIT
// Byte sources and sinks. The run reads the series and the console replies
// through a ByteInput and writes the report and the console through a
// ByteOutput, so that the same code serves real files, the console and the
// in-memory streams of tests and fuzzers.
#pragma once

#include <cstddef>
#include <string_view>

namespace kav {

class ByteInput {
 public:
  static constexpr int END = -1;
  // The next byte (0..255), or END at the end of the input. A read error ends
  // the run with the failure of the file being read.
  virtual int read_byte() = 0;

  // The bytes that read_byte would give next, as far as the input already
  // holds them in memory; an input with a buffer fills it first when it is
  // used up (a read error then ends the run as read_byte would). Empty at
  // the end of the input, or where the input holds no bytes in memory.
  virtual std::string_view buffered_bytes() { return {}; }
  // Takes the first count of those bytes, as count calls of read_byte would.
  virtual void take_buffered(std::size_t /*count*/) {}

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
