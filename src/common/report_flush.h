// SPDX-License-Identifier: MIT
// The reports of a batch (kav-batch's, kav-dips') that replace no file are not flushed to disk one by
// one (a flush per file would limit the batch to the speed at which the disk
// confirms writes): at the end, each filesystem they went to is flushed once
// with syncfs, which tells whether the flush failed.
#pragma once

#include <sys/stat.h>

#include <mutex>

#include "common/descriptor.h"

namespace kav {

class ReportFlush {
 public:
  // A report has been put into the folder open as `folder_fd`.
  void note(int folder_fd, const struct stat& folder_info);

  // Flushes every filesystem noted: 0, or the errno of the first flush that
  // failed.
  int flush_all();

 private:
  // Filesystems flushed by syncfs; beyond them the whole system is flushed by
  // sync, which cannot report a failure.
  static constexpr int CAPACITY = 64;
  struct Filesystem {
    dev_t device = 0;
    Descriptor folder;  // a folder on it, open for reading
  };
  std::mutex mutex_;
  Filesystem filesystems_[CAPACITY];
  int count_ = 0;
  bool beyond_capacity_ = false;
};

}  // namespace kav
