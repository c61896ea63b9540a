#include "series/read_series_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "common/capacity.h"
#include "common/fd_streams.h"
#include "common/run_failure.h"
#include "series/read_series.h"

namespace kav {
namespace {

// Closes the file when the series has been read, or when a failure unwinds.
class ClosingDescriptor {
 public:
  explicit ClosingDescriptor(int fd) : fd_(fd) {}
  ~ClosingDescriptor() { ::close(fd_); }
  ClosingDescriptor(const ClosingDescriptor&) = delete;
  ClosingDescriptor& operator=(const ClosingDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A name that the file system does not find: is it the file that is
// missing, or a folder on its way?
[[noreturn]] void report_missing(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  bool folder_exists = true;
  if (slash != std::string_view::npos && slash > 0) {
    const std::string folder(path.substr(0, slash));
    struct stat info;
    folder_exists = ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }
  report_io_failure(CLASS_FILE_NOT_FOUND, folder_exists ? CODE_MISSING_FILE : CODE_MISSING_DIRECTORY, path);
}

int open_for_reading(const char* path, FileIdentity& identity) {
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT) report_missing(path);
    report_host_error(errno, path);
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    report_host_error(error, path);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    report_host_error(EISDIR, path);
  }
  identity.known = true;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  return fd;
}

}  // namespace

std::int32_t read_series_file(const char* path, PointArray& series_t, PointArray& series_x,
                              FileIdentity& identity) {
  const ClosingDescriptor file(open_for_reading(path, identity));
  unsigned char buffer[SERIES_READ_BUFFER_SIZE];
  FdInput input(file.get(), path, buffer);
  return read_series(input, LineEnding::crlf, path, series_t, series_x);
}

}  // namespace kav
