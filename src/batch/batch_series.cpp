/*
 * Records which files on disk the batch's names refer to, and answers whether a path leads to one
 * of them. collect() runs through the names, keeps the identity of each regular file and sorts the
 * result; is_series() searches that sorted list, so collect() has to come first. Files are
 * compared by device and inode, so two spellings of one path, or two hard links, count as the same
 * file.
 */
#include "batch/batch_series.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

#include "batch/name_reader.h"
#include "common/descriptor.h"

namespace kav::batch {
namespace {

// The sort and the binary search must both use this order, or the search misses files.
bool before(const FileIdentity& a, const FileIdentity& b) {
  return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
}

// Standard input as a file that can be read twice: a regular file is used
// as it is, from where it stands; anything else (a pipe, a terminal) is
// copied into an anonymous file that takes its place. Returns the offset to
// read it again from, or -1 with errno set.
off_t make_standard_input_rereadable() {
  struct stat info;
  if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) return ::lseek(STDIN_FILENO, 0, SEEK_CUR);
  const int memory = ::memfd_create("kav-batch names", MFD_CLOEXEC);
  if (memory < 0) return -1;
  Descriptor copy(memory);
  static char buffer[65536];
  for (;;) {
    std::size_t got = 0;
    if (const int error = read_retrying(STDIN_FILENO, buffer, sizeof buffer, got); error != 0) {
      errno = error;
      return -1;
    }
    if (got == 0) break;
    if (const int error = write_all_retrying(copy.get(), buffer, got); error != 0) {
      errno = error;
      return -1;
    }
  }
  // The copy is rewound before it replaces descriptor 0; the two descriptors share one offset, so
  // standard input then starts at the first name.
  if (::lseek(copy.get(), 0, SEEK_SET) != 0 || ::dup2(copy.get(), STDIN_FILENO) < 0) return -1;
  return 0;
}

}  // namespace

bool BatchSeriesFiles::collect(const std::vector<NameSource>& sources, std::string& problem) {
  const bool reads_standard_input = std::any_of(sources.begin(), sources.end(), [](const NameSource& source) {
    return source.kind == NameSource::Kind::list_stdin;
  });
  off_t standard_input_start = 0;
  if (reads_standard_input) {
    standard_input_start = make_standard_input_rereadable();
    if (standard_input_start < 0) {
      problem = std::string("cannot read list standard input: ") + std::strerror(errno);
      return false;
    }
  }
  NameReader names(sources);
  if (!names.open_lists(problem)) return false;
  SeriesName name;
  while (names.next(name)) {
    // stat() would stop at an embedded zero byte and look up a shorter name, perhaps another file.
    if (name.too_long || name.text.find('\0') != std::string::npos) continue;
    struct stat info;
    if (::stat(name.text.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      files_.push_back(FileIdentity::of(info));
  }
  if (!names.read_problem().empty()) {
    problem = names.read_problem();
    return false;
  }
  // Reading the names moved the offset; without this the batch would find its list already at the
  // end.
  if (reads_standard_input && ::lseek(STDIN_FILENO, standard_input_start, SEEK_SET) != standard_input_start) {
    problem = std::string("cannot read list standard input: ") + std::strerror(errno);
    return false;
  }
  std::sort(files_.begin(), files_.end(), before);
  return true;
}

bool BatchSeriesFiles::is_series(const std::string& path) const {
  struct stat info;
  // A path that cannot be looked up, such as a report not yet written, is no series.
  if (files_.empty() || ::stat(path.c_str(), &info) != 0) return false;
  const FileIdentity file = FileIdentity::of(info);
  return std::binary_search(files_.begin(), files_.end(), file, before);
}

}  // namespace kav::batch
