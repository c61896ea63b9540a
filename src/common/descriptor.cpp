// SPDX-License-Identifier: MIT
#include "common/descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/run_failure.h"

namespace kav {

// fd must not be the descriptor already held, which would be closed and then kept.
void Descriptor::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int Descriptor::close() {
  if (fd_ < 0) return 0;
  // Ownership is given up before the close, so the destructor cannot close the same number again,
  // even after an error.
  const int fd = release();
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

int open_retrying(const char* path, int flags, Descriptor& file, mode_t mode) {
  return open_retrying(AT_FDCWD, path, flags, file, mode);
}

int open_retrying(int folder_fd, const char* path, int flags, Descriptor& file, mode_t mode) {
  int fd;
  do {
    fd = ::openat(folder_fd, path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  // Reached only on success: a failed open leaves file holding what it held before.
  file.reset(fd);
  return 0;
}

int read_retrying(int fd, void* buffer, std::size_t size, std::size_t& got) {
  ssize_t count;
  do {
    count = ::read(fd, buffer, size);
  } while (count < 0 && errno == EINTR);
  got = count > 0 ? static_cast<std::size_t>(count) : 0;
  return count < 0 ? errno : 0;
}

int pread_retrying(int fd, void* buffer, std::size_t size, off_t offset, std::size_t& got) {
  ssize_t count;
  do {
    count = ::pread(fd, buffer, size, offset);
  } while (count < 0 && errno == EINTR);
  got = count > 0 ? static_cast<std::size_t>(count) : 0;
  return count < 0 ? errno : 0;
}

int write_retrying(int fd, const void* bytes, std::size_t count, std::size_t& put) {
  ssize_t written;
  do {
    written = ::write(fd, bytes, count);
  } while (written < 0 && errno == EINTR);
  put = written > 0 ? static_cast<std::size_t>(written) : 0;
  return written < 0 ? errno : 0;
}

int write_all_retrying(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    std::size_t put = 0;
    if (const int error = write_retrying(fd, bytes, count, put); error != 0) return error;
    // Without this exit, a write that keeps taking nothing would loop forever.
    if (put == 0) return ENOSPC;
    bytes += put;
    count -= put;
  }
  return 0;
}

void write_all(int fd, const char* bytes, std::size_t count, std::string_view label) {
  if (const int error = write_all_retrying(fd, bytes, count); error != 0) report_host_error(error, label);
}

}  // namespace kav
