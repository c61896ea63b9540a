// SPDX-License-Identifier: MIT
// What every fuzz target needs: a check that ends the run where an invariant
// breaks (assert would vanish from the release-type fuzz build), and a file
// in memory for the readers that take a file descriptor.
#pragma once

#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace kav::fuzz {

inline void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// A file in memory named `name` holding the bytes, at its start: one file a
// target, rewritten for each input.
inline int file_of(const char* name, const char* bytes, std::size_t size) {
  static const int fd = memfd_create(name, 0);
  require(fd >= 0, "memfd_create");
  require(ftruncate(fd, 0) == 0, "ftruncate");
  std::size_t written = 0;
  while (written < size) {
    const ssize_t count = pwrite(fd, bytes + written, size - written, static_cast<off_t>(written));
    require(count > 0, "pwrite");
    written += static_cast<std::size_t>(count);
  }
  require(lseek(fd, 0, SEEK_SET) == 0, "lseek");
  return fd;
}

}  // namespace kav::fuzz
