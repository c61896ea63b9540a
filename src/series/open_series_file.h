// SPDX-License-Identifier: MIT
// Opening a series file by its path, with the host's errors turned into the
// run's failures: a missing file is "File not found" 1032 and a missing folder
// on its way 1033; a folder, or a file that may not be read, "Protected file"
// 1035. Every failure names the file by `label` (the name as the user gave
// it). Both readers open their series this way: kav's dialog and the reader
// of the programs built on the analysis.
#pragma once

#include <string_view>

#include "common/descriptor.h"
#include "common/file_identity.h"

namespace kav {

// Opens the existing file `path` (terminated by '\0') for reading and tells
// which file it is, so that a report can never replace it.
Descriptor open_series_file(const char* path, std::string_view label, FileIdentity& identity);

}  // namespace kav
