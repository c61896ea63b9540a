// SPDX-License-Identifier: MIT
// The files that a batch must not replace by a report, all known before the
// first report is written: the files its series name (each report's own
// series is kept from it by the report writer itself; a name list may name
// a.dat and a.rep, a.rep being a.dat's report), its lists (a list named
// like a report: self.rep naming self) and its table (standard output
// redirected to a report's name). Compared by identity, device and inode, so
// that no link or second name gets past. 16 bytes are kept a file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "batch/name_reader.h"
#include "common/file_identity.h"

namespace kav::batch {

class BatchSeriesFiles {
 public:
  // The files of every name that `names` has stored (links followed); the
  // names are rewound after.
  void collect(NameReader& names);

  // Keeps one more file (a list, the table) from every report.
  void protect(const FileIdentity& file);

  // The files kept, sorted (identity_before): the report writer checks the
  // file a report's name leads to against them as it resolves the name
  // (WholeFile, ManyFiles::kept), links followed.
  std::span<const FileIdentity> files() const { return files_; }

 private:
  void sort();
  std::vector<FileIdentity> files_;  // sorted by device and inode
};

}  // namespace kav::batch
