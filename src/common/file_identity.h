// SPDX-License-Identifier: MIT
// Which file on disk a name leads to, so that an output can be kept from
// replacing the file that an input was read from.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <span>
#include <tuple>

namespace kav {

struct FileIdentity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;

  static FileIdentity of(const struct stat& info) { return {true, info.st_dev, info.st_ino}; }
  bool is(const struct stat& info) const { return known && info.st_dev == device && info.st_ino == inode; }
};

// The order of a sorted set of identities: by device, then inode.
inline bool identity_before(const FileIdentity& a, const FileIdentity& b) {
  return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
}

// Whether `info` is one of the files of `sorted` (in identity_before order).
inline bool is_one_of(std::span<const FileIdentity> sorted, const struct stat& info) {
  return !sorted.empty() &&
         std::binary_search(sorted.begin(), sorted.end(), FileIdentity::of(info), identity_before);
}

// Whether `path` leads to the file that standard output is: by identity, so
// that /dev/stdout, /dev/fd/1, /proc/self/fd/1 and any other name of that
// file count. A program that writes its output there says what it did on
// standard error instead, to keep the output whole.
inline bool leads_to_standard_output(const char* path) {
  struct stat output {};
  struct stat named {};
  return ::fstat(STDOUT_FILENO, &output) == 0 && ::stat(path, &named) == 0 &&
         FileIdentity::of(output).is(named);
}

}  // namespace kav
