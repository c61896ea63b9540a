// SPDX-License-Identifier: MIT
#include "series/open_series_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/run_failure.h"

namespace kav {
namespace {

// A name that the file system does not find: is it the file that is missing,
// or a folder on its way?
[[noreturn]] void report_missing(const char* path, std::string_view label) {
  const std::string_view name(path);
  const std::size_t slash = name.rfind('/');
  bool folder_exists = true;
  // A path the host found too long would have failed as such, not as missing.
  if (slash != std::string_view::npos && slash > 0 && slash < PATH_MAX) {
    char folder[PATH_MAX];
    std::memcpy(folder, path, slash);
    folder[slash] = '\0';
    struct stat info;
    folder_exists = ::stat(folder, &info) == 0 && S_ISDIR(info.st_mode);
  }
  report_io_failure(CLASS_FILE_NOT_FOUND, folder_exists ? CODE_MISSING_FILE : CODE_MISSING_DIRECTORY, label);
}

}  // namespace

Descriptor open_series_file(const char* path, std::string_view label, FileIdentity& identity) {
  Descriptor file;
  if (const int error = open_retrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY, file); error != 0) {
    if (error == ENOENT) report_missing(path, label);
    report_host_error(error, label);
  }
  struct stat info;
  if (::fstat(file.get(), &info) != 0) report_host_error(errno, label);
  if (S_ISDIR(info.st_mode)) report_host_error(EISDIR, label);
  identity = FileIdentity::of(info);
  return file;
}

}  // namespace kav
