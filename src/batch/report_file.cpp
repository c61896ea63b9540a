#include "batch/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>

#include "common/run_failure.h"

namespace kav::batch {
namespace {

// Writes all of `content`; the error number of a failed write, or 0.
int write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

[[noreturn]] void report_create_error(int error, const std::string& path) {
  // A file created in a directory that exists cannot meet ENOENT: a
  // directory on the way is missing.
  if (error == ENOENT) report_io_failure(CLASS_FILE_NOT_FOUND, CODE_HOST_ERROR_BASE + 3, path);
  report_host_error(error, path);
}

// The temporary files being written, one entry per thread, so that a signal
// that ends the process can remove them.
constexpr std::size_t WRITER_CAPACITY = 1100;
std::atomic<const char*> temporary_names[WRITER_CAPACITY];
std::atomic<std::size_t> writers{0};

std::atomic<const char*>& this_threads_entry() {
  thread_local const std::size_t index = writers.fetch_add(1) % WRITER_CAPACITY;
  return temporary_names[index];
}

extern "C" void remove_temporary_files(int signal_number) {
  for (std::atomic<const char*>& entry : temporary_names) {
    if (const char* name = entry.load(); name != nullptr) ::unlink(name);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// The temporary file beside the report, removed unless it was renamed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    static std::atomic<unsigned long> counter{0};
    static const pid_t process_id = ::getpid();
    for (int attempt = 0; attempt < 100; ++attempt) {
      name_ = target;
      name_ += ".tmp";
      name_ += std::to_string(process_id);
      name_ += '.';
      name_ += std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
      entry_.store(name_.c_str());
      // The creation mode is the usual one under the umask.
      fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (created_ && !renamed_) ::unlink(name_.c_str());
    entry_.store(nullptr);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int fd() const { return fd_; }
  // Closes the descriptor; the error number, or 0.
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  }
  int rename_onto(const std::string& target) {
    if (::rename(name_.c_str(), target.c_str()) != 0) return errno;
    renamed_ = true;
    return 0;
  }
  void mark_created() { created_ = true; }

 private:
  std::atomic<const char*>& entry_ = this_threads_entry();
  std::string name_;
  int fd_ = -1;
  bool created_ = false;
  bool renamed_ = false;
};

void write_in_place(const std::string& path, std::string_view content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) report_host_error(errno, path);
  const int error = write_all(fd, content);
  if (::close(fd) != 0 && error == 0 && errno != EINTR) report_host_error(errno, path);
  if (error != 0) report_host_error(error, path);
}

}  // namespace

void remove_temporary_files_on_signals() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action = {};
    action.sa_handler = remove_temporary_files;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

void write_report_file(const std::string& path, const SeriesIdentity& series, std::string_view content) {
  struct stat target;
  const bool exists = ::stat(path.c_str(), &target) == 0;
  if (exists && target.st_dev == series.device && target.st_ino == series.inode) {
    report_io_failure(CLASS_PROTECTED_FILE, CODE_HOST_ERROR_BASE + 5, path);
  }
  if (exists && S_ISDIR(target.st_mode)) report_host_error(EISDIR, path);
  if (exists && !S_ISREG(target.st_mode)) {
    write_in_place(path, content);
    return;
  }

  // A link is followed to the file it names, which is replaced in its place.
  std::string resolved;
  struct stat link;
  if (exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) report_host_error(errno, path);
    resolved = buffer;
  }
  const std::string& destination = resolved.empty() ? path : resolved;

  TemporaryFile temporary(destination);
  if (temporary.fd() < 0) report_create_error(errno, path);
  temporary.mark_created();
  if (exists && ::fchmod(temporary.fd(), target.st_mode & 07777) != 0) report_host_error(errno, path);
  if (const int error = write_all(temporary.fd(), content); error != 0) report_host_error(error, path);
  if (const int error = temporary.close(); error != 0) report_host_error(error, path);
  if (const int error = temporary.rename_onto(destination); error != 0) report_host_error(error, path);
}

}  // namespace kav::batch
