// Opening the series file and creating the report file, with the host's
// errors turned into the run's failure blocks (naming the file as typed).
#pragma once

#include <sys/types.h>

#include "run/file_names.h"

namespace kav {

// Which file on disk the series was read from, so that the report can never
// replace it.
struct FileIdentity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// Opens an existing file for reading. A directory is refused at the open.
int open_series_file(const ResolvedName& name, FileIdentity& identity);

// Creates the report file, emptying a file of that name. A name that leads
// to the series file itself (by any path or link) is refused as a protected
// file before anything is touched.
int create_report_file(const ResolvedName& name, const FileIdentity& series);

}  // namespace kav
