#include "common/whole_file_output.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/run_failure.h"
#include "common/temporary_files.h"

namespace kav {
namespace {

// As many links as the kernel follows in one path.
constexpr int LINK_LIMIT = 40;
// The part of the file's name kept in the temporary name, well inside a
// directory entry's 255 bytes.
constexpr std::size_t KEPT_NAME_LENGTH = 200;
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
constexpr int SUFFIX_RANDOM_LENGTH = 6;
constexpr int CREATE_ATTEMPTS = 100;

[[noreturn]] void refuse_protected(std::string_view label) {
  report_io_failure(CLASS_PROTECTED_FILE, CODE_ACCESS_REFUSED, label);
}

// Joins text pieces into a terminated path; false when it does not fit.
class PathBuilder {
 public:
  PathBuilder(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}
  PathBuilder& add(std::string_view text) {
    if (length_ + text.size() >= capacity_) {
      fits_ = false;
    } else {
      std::memcpy(out_ + length_, text.data(), text.size());
      length_ += text.size();
    }
    return *this;
  }
  bool finish() {
    if (fits_) out_[length_] = '\0';
    return fits_;
  }

 private:
  char* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool fits_ = true;
};

// The directory part of a path ("." where it has none) and its last name.
std::string_view directory_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string_view last_name_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A link that another user planted in a world-writable sticky directory
// (such as /tmp) is not followed: the kernel's own rule for such links.
bool is_planted_link(std::string_view link, const struct stat& link_info) {
  char directory[PATH_MAX];
  if (!PathBuilder(directory, sizeof directory).add(directory_of(link)).finish()) return false;
  struct stat info;
  if (::stat(directory, &info) != 0) return false;
  const bool sticky_and_world_writable = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  return sticky_and_world_writable && link_info.st_uid != info.st_uid && link_info.st_uid != ::geteuid();
}

// Six letters or digits for a temporary name. Each thread draws its names
// from a generator seeded once from the kernel's random bytes (a program that
// writes many files asks the kernel once, not per file); the clock is mixed
// into every draw, so that processes forked from one another still differ.
// Nothing depends on the names being unguessable: the file is created
// exclusively and a name taken is tried again.
void random_suffix(char* out) {
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::uint64_t state = 0;
  thread_local bool seeded = false;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  if (!seeded) {
    if (::getrandom(&state, sizeof state, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof state)) {
      // No entropy yet: the process and the clock make the seed.
      state = static_cast<std::uint64_t>(::getpid()) << 32 ^ static_cast<std::uint64_t>(now.tv_nsec);
    }
    seeded = true;
  }
  // One step of SplitMix64.
  state += 0x9e3779b97f4a7c15u + static_cast<std::uint64_t>(now.tv_nsec);
  std::uint64_t mixed = state;
  mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9u;
  mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebu;
  mixed ^= mixed >> 31;
  for (int i = 0; i < SUFFIX_RANDOM_LENGTH; ++i) {
    out[i] = LETTERS[mixed % (sizeof LETTERS - 1)];
    mixed /= sizeof LETTERS - 1;
  }
}

}  // namespace

WholeFile::~WholeFile() {
  file_.reset();
  remove_temporary();
}

void WholeFile::remove_temporary() {
  if (!temporary_exists_) return;
  const InterruptionsHeld held;
  ::unlink(temporary_);
  forget_temporary_file(temporary_record_);
  temporary_exists_ = false;
  temporary_record_ = -1;
}

void WholeFile::open(std::string_view path, std::string_view label, const FileIdentity& protected_file) {
  label_.assign(label);
  protected_ = protected_file;
  if (path.empty()) report_host_error(ENOENT, label_.view());
  if (path.find('\0') != std::string_view::npos) report_io_failure(CLASS_FILE_NAME, CODE_FILE_NAME, label);
  if (!PathBuilder(path_, sizeof path_).add(path).finish()) report_host_error(ENAMETOOLONG, label_.view());

  // The file the input was read from is never replaced, by any name. What
  // the name itself is (a link or not) is looked at once: it is also the
  // first step of resolving it.
  struct stat name_info;
  const bool name_exists = ::lstat(path_, &name_info) == 0;
  const int name_error = name_exists ? 0 : errno;
  if (name_exists) {
    struct stat info = name_info;
    const bool leads_somewhere = !S_ISLNK(name_info.st_mode) || ::stat(path_, &info) == 0;
    if (leads_somewhere && protected_.is(info)) refuse_protected(label_.view());
  }

  switch (resolve(name_exists ? &name_info : nullptr, name_error)) {
    case Destination::new_file:
      create_temporary(nullptr);
      return;
    case Destination::regular_file:
      create_temporary(&existing_);
      return;
    case Destination::in_place:
      open_in_place();
      return;
  }
}

WholeFile::Destination WholeFile::resolve(const struct stat* name_info, int name_error) {
  std::memcpy(target_, path_, sizeof target_);
  for (int links = 0; links <= LINK_LIMIT; ++links) {
    struct stat info;
    const bool found = links == 0 ? name_info != nullptr : ::lstat(target_, &info) == 0;
    if (links == 0 && found) info = *name_info;
    if (!found) {
      const int error = links == 0 ? name_error : errno;
      if (links > 0 && (error == ENOENT || error == ENOTDIR)) refuse_protected(label_.view());  // dangling
      if (error == ENOENT) return Destination::new_file;
      report_host_error(error, label_.view());
    }
    if (S_ISREG(info.st_mode)) {
      if (::faccessat(AT_FDCWD, target_, W_OK, AT_EACCESS) != 0) report_host_error(errno, label_.view());
      existing_ = info;
      return Destination::regular_file;
    }
    if (S_ISDIR(info.st_mode)) report_host_error(EISDIR, label_.view());
    if (!S_ISLNK(info.st_mode)) return Destination::in_place;

    if (is_planted_link(target_, info)) refuse_protected(label_.view());
    char text[PATH_MAX];
    const ssize_t length = ::readlink(target_, text, sizeof text);
    if (length < 0) report_host_error(errno, label_.view());
    if (static_cast<std::size_t>(length) >= sizeof text) report_host_error(ENAMETOOLONG, label_.view());
    const std::string_view link_text(text, static_cast<std::size_t>(length));
    char next[PATH_MAX];
    PathBuilder builder(next, sizeof next);
    if (link_text.empty() || link_text.front() != '/') builder.add(directory_of(target_)).add("/");
    if (!builder.add(link_text).finish()) report_host_error(ENAMETOOLONG, label_.view());
    std::memcpy(target_, next, sizeof target_);
  }
  report_host_error(ELOOP, label_.view());
}

void WholeFile::create_temporary(const struct stat* existing) {
  const std::string_view target(target_);
  const std::string_view directory = directory_of(target);
  std::string_view name = last_name_of(target);
  if (name.size() > KEPT_NAME_LENGTH) name = name.substr(0, KEPT_NAME_LENGTH);
  for (int attempt = 0;; ++attempt) {
    char suffix[SUFFIX_RANDOM_LENGTH];
    random_suffix(suffix);
    PathBuilder builder(temporary_, sizeof temporary_);
    if (target.find('/') != std::string_view::npos) builder.add(directory).add("/");
    builder.add(".").add(name).add(TEMPORARY_SUFFIX).add({suffix, sizeof suffix});
    if (!builder.finish()) report_host_error(ENAMETOOLONG, label_.view());

    const InterruptionsHeld held;
    // A new file gets the usual mode under the umask; a replacement stays
    // private until commit() gives it the old file's permission bits.
    const int error =
        open_retrying(temporary_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, file_,
                      existing != nullptr ? 0600 : 0666);
    if (error == 0) {
      temporary_exists_ = true;
      temporary_record_ = remember_temporary_file(temporary_);
      break;
    }
    if (error == EEXIST && attempt + 1 < CREATE_ATTEMPTS) continue;
    // The directory exists when the name was resolved into it; a file that
    // cannot be created there for want of a directory means a directory on
    // the way is missing.
    if (error == ENOENT) report_io_failure(CLASS_FILE_NOT_FOUND, CODE_MISSING_DIRECTORY, label_.view());
    report_host_error(error, label_.view());
  }
  if (existing != nullptr) {
    has_mode_ = true;
    // Where the user may (root, or a group of the user's own), the file keeps
    // its owner and group; a failure here leaves the writer's own.
    if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
      if (::fchown(file_.get(), existing->st_uid, existing->st_gid) != 0) {
        [[maybe_unused]] const int ignored = ::fchown(file_.get(), static_cast<uid_t>(-1), existing->st_gid);
      }
    }
  }
}

void WholeFile::open_in_place() {
  if (const int error = open_retrying(target_, O_WRONLY | O_CLOEXEC | O_NOCTTY, file_); error != 0) {
    report_host_error(error, label_.view());
  }
  struct stat info;
  if (::fstat(file_.get(), &info) == 0 && S_ISREG(info.st_mode)) {
    // A regular file took the name's place since it was looked at: it is
    // replaced whole like any other.
    file_.reset();
    existing_ = info;
    create_temporary(&existing_);
  }
}

void WholeFile::write_out() {
  const std::size_t count = filled_;
  filled_ = 0;
  write_all(file_.get(), buffer_.data(), count, label_.view());
}

void WholeFile::write_beyond_room(const char* bytes, std::size_t count) {
  while (count > 0) {
    if (filled_ == buffer_.size()) write_out();
    const std::size_t room = buffer_.size() - filled_;
    const std::size_t take = count < room ? count : room;
    std::memcpy(buffer_.data() + filled_, bytes, take);
    filled_ += take;
    bytes += take;
    count -= take;
  }
}

void WholeFile::commit(DiskFlush disk_flush) {
  write_out();
  const int fd = file_.get();
  if (temporary_exists_) {
    const bool replaces_a_file = has_mode_;
    if ((disk_flush == DiskFlush::before_rename || replaces_a_file) && ::fsync(fd) != 0)
      report_host_error(errno, label_.view());
    if (has_mode_ && ::fchmod(fd, existing_.st_mode & 0777) != 0) report_host_error(errno, label_.view());
  }
  if (const int error = file_.close(); error != 0) report_host_error(error, label_.view());
  if (!temporary_exists_) return;

  // The name may have been pointed at the input since it was opened.
  struct stat info;
  if (::stat(path_, &info) == 0 && protected_.is(info)) refuse_protected(label_.view());
  const InterruptionsHeld held;
  if (::rename(temporary_, target_) != 0) report_host_error(errno, label_.view());
  forget_temporary_file(temporary_record_);
  temporary_exists_ = false;
  temporary_record_ = -1;
}

}  // namespace kav
