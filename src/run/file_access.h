// Opening the series file, with the host's errors turned into the run's
// failure blocks (naming the file as typed).
#pragma once

#include "common/file_identity.h"
#include "run/file_names.h"

namespace kav {

// Opens an existing file for reading and tells which file it is, so that
// the report can never replace it. A directory is refused at the open.
int open_series_file(const ResolvedName& name, FileIdentity& identity);

}  // namespace kav
