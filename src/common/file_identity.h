// Which file on disk a name leads to, so that an output can be kept from
// replacing the file that an input was read from.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace kav {

struct FileIdentity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;

  static FileIdentity of(const struct stat& info) { return {true, info.st_dev, info.st_ino}; }
  bool is(const struct stat& info) const { return known && info.st_dev == device && info.st_ino == inode; }
};

}  // namespace kav
