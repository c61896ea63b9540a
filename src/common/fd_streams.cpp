// SPDX-License-Identifier: MIT
#include "common/fd_streams.h"

#include <cstring>

#include "common/descriptor.h"
#include "common/run_failure.h"

namespace kav {

int FdInput::read_byte() {
  if (position_ < filled_) return data_[position_++];
  return refill_and_read();
}

// Kept out of read_byte, so that taking a byte from the buffer stays a few
// instructions.
[[gnu::noinline]] int FdInput::refill_and_read() {
  if (!refill()) return END;
  return data_[position_++];
}

bool FdInput::refill() {
  if (at_end_) return false;
  std::size_t got = 0;
  if (const int error = read_retrying(fd_, data_, capacity_, got); error != 0) {
    report_host_error(error, label_.view());
  }
  if (got == 0) {
    at_end_ = true;
    return false;
  }
  filled_ = got;
  position_ = 0;
  return true;
}

std::string_view FdInput::buffered_bytes() {
  if (position_ == filled_ && !refill()) return {};
  return {reinterpret_cast<const char*>(data_ + position_), filled_ - position_};
}

FdOutput::FdOutput(int fd, std::string_view label, Buffering buffering, bool owns_fd)
    : fd_(fd), label_(label), buffering_(buffering), owned_(owns_fd ? fd : -1) {}

FdOutput::~FdOutput() {
  if (fd_ < 0) return;
  // The run is ending through a failure: write out what can be written, and
  // let the owned descriptor close.
  [[maybe_unused]] const int ignored = write_all_retrying(fd_, buffer_, filled_);
}

void FdOutput::write(const char* bytes, std::size_t count) {
  // The common case: the bytes fit with room to spare.
  if (buffering_ == Buffering::buffered && count < sizeof buffer_ - filled_) {
    std::memcpy(buffer_ + filled_, bytes, count);
    filled_ += count;
    return;
  }
  write_beyond_room(bytes, count);
}

[[gnu::noinline]] void FdOutput::write_beyond_room(const char* bytes, std::size_t count) {
  if (buffering_ == Buffering::unbuffered) {
    write_all(fd_, bytes, count, label_.view());
    return;
  }
  while (count > 0) {
    std::size_t room = sizeof buffer_ - filled_;
    const std::size_t take = count < room ? count : room;
    std::memcpy(buffer_ + filled_, bytes, take);
    filled_ += take;
    bytes += take;
    count -= take;
    if (filled_ == sizeof buffer_) flush();
  }
}

void FdOutput::flush() {
  if (filled_ == 0) return;
  const std::size_t pending = filled_;
  // The buffer counts as written out even when the write fails: the failure
  // ends the run, and the destructor must not try the same bytes again.
  filled_ = 0;
  write_all(fd_, buffer_, pending, label_.view());
}

void FdOutput::close_file() {
  flush();
  fd_ = -1;
  if (const int error = owned_.close(); error != 0) report_host_error(error, label_.view());
}

}  // namespace kav
