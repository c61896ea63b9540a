/*
 * Writes new content under a temporary name in the target's own directory and renames it into
 * place as the last step that can fail. TemporaryFile owns both the descriptor and the name, and
 * its destructor cleans up whichever is still pending when an exception leaves replace_file. The
 * steps must keep their order: permissions, content, flush, sync, close, rename.
 */
#include "plot/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/fd_streams.h"
#include "common/run_failure.h"

namespace kav::plot {
namespace {

// The temporary file, removed when a failure unwinds before the rename.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& path) : name_(path.begin(), path.end()) {
    static constexpr char SUFFIX[] = ".tmpXXXXXX";
    // sizeof counts the terminating null, which mkstemp needs, and mkstemp overwrites the six X in
    // this buffer.
    name_.insert(name_.end(), SUFFIX, SUFFIX + sizeof SUFFIX);
    fd_ = ::mkstemp(name_.data());
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    // CLOSED differs from NOT_CREATED so that a file already closed is still removed when the
    // rename fails.
    if (!renamed_ && fd_ != NOT_CREATED) ::unlink(name_.data());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool created() const { return fd_ != NOT_CREATED; }
  int fd() const { return fd_; }
  const char* name() const { return name_.data(); }
  // Closes the descriptor; returns the error number, or 0.
  int close() {
    const int fd = fd_;
    fd_ = CLOSED;
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  }
  void mark_renamed() { renamed_ = true; }

 private:
  static constexpr int NOT_CREATED = -1;
  static constexpr int CLOSED = -2;
  std::vector<char> name_;
  int fd_ = NOT_CREATED;
  bool renamed_ = false;
};

mode_t usual_file_mode() {
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void replace_file(const std::string& path, std::string_view label,
                  const std::function<void(ByteOutput&)>& write_content) {
  TemporaryFile temporary(path);
  if (!temporary.created()) {
    // Creating a file in a directory that exists cannot meet ENOENT: it is a
    // directory on the way that is missing.
    if (errno == ENOENT) report_io_failure(CLASS_FILE_NOT_FOUND, CODE_MISSING_DIRECTORY, label);
    report_host_error(errno, label);
  }
  // mkstemp creates the file for its owner alone, so the usual permissions have to be set
  // explicitly.
  if (::fchmod(temporary.fd(), usual_file_mode()) != 0) report_host_error(errno, label);
  {
    FdOutput output(temporary.fd(), label, FdOutput::Buffering::buffered, false);
    write_content(output);
    output.flush();
  }
  // The data is synced before the rename, so that a crash soon afterwards does not leave the new
  // name on incomplete content.
  if (::fsync(temporary.fd()) != 0) report_host_error(errno, label);
  if (const int error = temporary.close(); error != 0) report_host_error(error, label);
  if (::rename(temporary.name(), path.c_str()) != 0) report_host_error(errno, label);
  temporary.mark_renamed();
}

}  // namespace kav::plot
