#include "batch/batch_series.h"

#include <sys/stat.h>

#include <algorithm>
#include <tuple>

namespace kav::batch {
namespace {

bool before(const FileIdentity& a, const FileIdentity& b) {
  return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
}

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
  std::sort(files_.begin(), files_.end(), before);
  files_.erase(std::unique(files_.begin(), files_.end(), same), files_.end());
}

bool BatchSeriesFiles::keeps(const std::string& path) const {
  struct stat info;
  if (files_.empty() || ::stat(path.c_str(), &info) != 0) return false;
  const FileIdentity file = FileIdentity::of(info);
  return std::binary_search(files_.begin(), files_.end(), file, before);
}

}  // namespace kav::batch
