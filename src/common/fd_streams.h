// SPDX-License-Identifier: MIT
// Byte streams over file descriptors, each through one 512-byte buffer (or,
// for an input, a buffer of the caller's).
#pragma once

#include <span>
#include <string_view>

#include "common/byte_stream.h"
#include "common/capacity.h"
#include "common/descriptor.h"
#include "common/file_label.h"

namespace kav {

// Reads a descriptor through a 512-byte buffer, or through the caller's
// `buffer` (which must outlive it): each read asks for as much as the buffer
// holds. It does not own the descriptor.
class FdInput final : public ByteInput {
 public:
  FdInput(int fd, std::string_view label) : fd_(fd), label_(label) {}
  FdInput(int fd, std::string_view label, std::span<unsigned char> buffer)
      : fd_(fd), label_(label), data_(buffer.data()), capacity_(buffer.size()) {}
  FdInput(const FdInput&) = delete;
  FdInput& operator=(const FdInput&) = delete;
  int read_byte() override;
  std::string_view buffered_bytes() override;
  void take_buffered(std::size_t count) override { position_ += count; }

 private:
  // Refills the buffer when it is used up; the next byte or END.
  int refill_and_read();
  // Reads the next block into the buffer; false at the end of the input.
  bool refill();

  int fd_;
  FileLabel label_;
  unsigned char buffer_[FILE_BUFFER_SIZE] = {};
  unsigned char* data_ = buffer_;
  std::size_t capacity_ = sizeof buffer_;
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  bool at_end_ = false;
};

// Writes a descriptor, either through a 512-byte buffer flushed when full and
// at close, or (unbuffered) at every write. A failed write ends the run with
// the host's error for the labelled file ("Device full" for a full disk).
// close_file() closes a descriptor that the stream owns; the destructor writes
// out what is left and closes, ignoring errors: it runs only while a run is
// already ending.
class FdOutput final : public ByteOutput {
 public:
  enum class Buffering { buffered, unbuffered };

  FdOutput(int fd, std::string_view label, Buffering buffering, bool owns_fd);
  ~FdOutput();
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

  void write(const char* bytes, std::size_t count) override;
  void flush() override;
  // Writes out the buffer and closes the descriptor (if owned); errors end
  // the run.
  void close_file();

 private:
  // Writes that do not fit in the buffer's free room, and unbuffered ones.
  void write_beyond_room(const char* bytes, std::size_t count);

  int fd_;
  FileLabel label_;
  Buffering buffering_;
  Descriptor owned_;  // fd_ when the stream owns it
  char buffer_[FILE_BUFFER_SIZE] = {};
  std::size_t filled_ = 0;
};

}  // namespace kav
