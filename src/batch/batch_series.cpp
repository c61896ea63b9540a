// SPDX-License-Identifier: MIT
#include "batch/batch_series.h"

#include <sys/stat.h>

#include <algorithm>
#include <tuple>

namespace kav::batch {
namespace {

bool same(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

}  // namespace

void BatchSeriesFiles::collect(NameReader& names) {
  SeriesName name;
  while (names.next(name)) {
    if (name.too_long || name.text.find('\0') != std::string::npos) continue;
    struct stat info;
    if (::stat(name.text.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      files_.push_back(FileIdentity::of(info));
  }
  names.rewind();
  sort();
}

void BatchSeriesFiles::protect(const FileIdentity& file) {
  if (!file.known) return;
  files_.push_back(file);
  sort();
}

void BatchSeriesFiles::sort() {
  // A series named many times is kept once.
  std::sort(files_.begin(), files_.end(), identity_before);
  files_.erase(std::unique(files_.begin(), files_.end(), same), files_.end());
}

}  // namespace kav::batch
