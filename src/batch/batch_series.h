// The files that the series of a batch name, all known before the first
// report is written, so that no report replaces a series of the batch (each
// report's own series is kept from it by the report writer itself): a name
// list may name a.dat and a.rep, a.rep being a.dat's report. The names are
// read once ahead of the batch; a list on standard input is first copied into
// an anonymous file, so that it can be read again. 16 bytes are kept a series.
#pragma once

#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "common/file_identity.h"

namespace kav::batch {

class BatchSeriesFiles {
 public:
  // Reads every name of `sources`; false with `problem` set when a list
  // cannot be read.
  bool collect(const std::vector<NameSource>& sources, std::string& problem);

  // Whether `path` (links followed) is the file of a series of the batch.
  bool is_series(const std::string& path) const;

 private:
  std::vector<FileIdentity> files_;  // sorted by device and inode
};

}  // namespace kav::batch
