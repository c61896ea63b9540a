// SPDX-License-Identifier: MIT
#include "common/report_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kav {

void ReportFlush::note(int folder_fd, const struct stat& folder_info) {
  const std::lock_guard lock(mutex_);
  for (int i = 0; i < count_; ++i) {
    if (filesystems_[i].device == folder_info.st_dev) return;
  }
  if (count_ == CAPACITY) {
    beyond_capacity_ = true;
    return;
  }
  Descriptor folder;
  if (open_retrying(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, folder) != 0) {
    beyond_capacity_ = true;
    return;
  }
  filesystems_[count_].device = folder_info.st_dev;
  filesystems_[count_].folder = std::move(folder);
  ++count_;
}

int ReportFlush::flush_all() {
  const std::lock_guard lock(mutex_);
  int first_error = 0;
  for (int i = 0; i < count_; ++i) {
    const int fd = filesystems_[i].folder.get();
    const int error = retrying([&] { return ::syncfs(fd); });
    if (error != 0 && first_error == 0) first_error = error;
  }
  if (beyond_capacity_) ::sync();
  return first_error;
}

}  // namespace kav
