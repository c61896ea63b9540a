/*
 * Opens the series file read-only and hands back its descriptor together with its identity.
 * Failures leave through a report call that carries the name as typed, while the system calls use
 * the resolved path.
 */
#include "run/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/run_failure.h"

namespace kav {
namespace {

// A name that the file system does not find: is it the file that is missing,
// or a directory on its way?
[[noreturn]] void report_missing(const ResolvedName& name) {
  const std::string_view path = name.path.view();
  const std::size_t slash = path.rfind('/');
  bool directory_exists = true;
  // Without a slash the file belongs in the current directory, and with its only slash in front in
  // the root, so neither is checked. For "data/a.dat" the slash is at 4 and "data" is tested.
  if (slash != std::string_view::npos && slash > 0) {
    char directory[FileLabel::CAPACITY + 1];
    path.copy(directory, slash);
    directory[slash] = '\0';
    struct stat info;
    directory_exists = ::stat(directory, &info) == 0 && S_ISDIR(info.st_mode);
  }
  report_io_failure(CLASS_FILE_NOT_FOUND, directory_exists ? CODE_MISSING_FILE : CODE_MISSING_DIRECTORY,
                    name.typed.view());
}

[[noreturn]] void report_open_error(int error, const ResolvedName& name) {
  if (error == ENOENT) report_missing(name);
  report_host_error(error, name.typed.view());
}

// The path as a terminated string.
struct PathText {
  explicit PathText(const ResolvedName& name) {
    const std::string_view path = name.path.view();
    path.copy(text, path.size());
    text[path.size()] = '\0';
  }
  char text[FileLabel::CAPACITY + 1];
};

}  // namespace

int open_series_file(const ResolvedName& name, FileIdentity& identity) {
  const PathText path(name);
  int fd;
  do {
    fd = ::open(path.text, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) report_open_error(errno, name);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    // close may overwrite errno, so it is kept first.
    const int error = errno;
    ::close(fd);
    report_host_error(error, name.typed.view());
  }
  // Opening a directory read-only succeeds, so it must be recognised here.
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    report_host_error(EISDIR, name.typed.view());
  }
  identity = FileIdentity::of(info);
  return fd;
}

}  // namespace kav
