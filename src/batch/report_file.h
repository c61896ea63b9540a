// Writing a report so that it appears whole or not at all.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace kav::batch {

// The series file a report must never replace.
struct SeriesIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// Puts `content` under `path`. A regular file (or none yet) is replaced by
// renaming a temporary file written beside it, which keeps an existing file's
// permission bits; a link to a regular file replaces the file it leads to.
// Anything else (a device such as /dev/null, a FIFO) is written in place.
// A name that leads to the series file itself is refused as "Protected
// file". Every failure throws kav's RunFailure naming `path`, after the
// temporary file has been removed, so an existing report stays as it was.
void write_report_file(const std::string& path, const SeriesIdentity& series, std::string_view content);

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files being written
// before they end the process.
void remove_temporary_files_on_signals();

}  // namespace kav::batch
