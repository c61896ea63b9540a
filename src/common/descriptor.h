// SPDX-License-Identifier: MIT
// File descriptors: one owner that closes them, and the system calls on them
// resumed when a signal interrupts them (EINTR), so that no caller writes
// that loop again. Each call returns 0 or the errno of its failure; none
// throws except write_all, which ends the run with the host error's block.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace kav {

// Owns one descriptor (or none, -1) and closes it when it goes, without
// looking at the result: a descriptor given up while a failure unwinds, or
// one only read. A file whose close must be checked is closed by close().
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor held (if any) and holds `fd` instead.
  void reset(int fd = -1);
  // Closes it now: 0, or the errno of the close. An interrupted close has
  // closed the descriptor all the same (on Linux it must not be retried), so
  // EINTR counts as closed.
  int close();

 private:
  int fd_ = -1;
};

// ::open into `file`.
int open_retrying(const char* path, int flags, Descriptor& file, mode_t mode = 0);
// ::openat into `file`: `path` relative to the folder open as `folder_fd`.
int open_retrying(int folder_fd, const char* path, int flags, Descriptor& file, mode_t mode = 0);
// One ::read of at most `size` bytes; `got` is 0 at the end of the input.
int read_retrying(int fd, void* buffer, std::size_t size, std::size_t& got);
// One ::pread at `offset`.
int pread_retrying(int fd, void* buffer, std::size_t size, off_t offset, std::size_t& got);
// One ::write, which may take fewer bytes than `count`.
int write_retrying(int fd, const void* bytes, std::size_t count, std::size_t& put);

// Calls `call` (a system call that answers 0 or -1 with errno) again for as
// long as a signal interrupts it: 0, or the errno of its failure. For the
// calls that need no helper of their own (fsync, fchmod, renameat, fstatat,
// faccessat): retrying([&] { return ::fsync(fd); }).
template <typename Call>
int retrying(Call call) {
  while (call() != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Writes all `count` bytes, resuming after partial writes; a write that takes
// nothing counts as a full device (ENOSPC).
int write_all_retrying(int fd, const char* bytes, std::size_t count);

// The same, a failure ending the run with the host error's block, naming the
// file by `label` ("Device full" for a full disk).
void write_all(int fd, const char* bytes, std::size_t count, std::string_view label);

}  // namespace kav
