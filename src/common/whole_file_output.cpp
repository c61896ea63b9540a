// SPDX-License-Identifier: MIT
#include "common/whole_file_output.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/run_failure.h"

namespace kav {
namespace {

// As many links as the kernel follows in one path.
constexpr int LINK_LIMIT = 40;
constexpr int CREATE_ATTEMPTS = 100;
constexpr int FOLDER_FLAGS = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

[[noreturn]] void refuse_protected(std::string_view label) {
  report_io_failure(CLASS_PROTECTED_FILE, CODE_ACCESS_REFUSED, label);
}

bool is_sticky(const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) != 0;
}

// Neither the user running the program nor the folder's owner: someone who
// could only have put the entry there because the folder lets everyone.
bool belongs_to_a_stranger(const struct stat& folder, const struct stat& entry) {
  return entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

// A sticky folder that others may write (world- or group-writable): there,
// an entry of a stranger may have been put to catch what is written.
bool is_shared_sticky(const struct stat& folder) {
  return is_sticky(folder) && (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0;
}

// A link that another user planted in such a folder is not followed: the
// kernel's protected_symlinks rule, which covers world-writable folders only,
// extended to group-writable ones (a member of the group plants a link as
// easily as a file).
bool is_planted_link(const struct stat& folder, const struct stat& link) {
  return is_shared_sticky(folder) && belongs_to_a_stranger(folder, link);
}

// A file, FIFO or device that another user planted there: the rules
// protected_regular=2 and protected_fifos=2, extended to devices.
bool is_planted_file(const struct stat& folder, const struct stat& file) {
  return is_shared_sticky(folder) && belongs_to_a_stranger(folder, file);
}

// The rest of a path still to be resolved, taken one component at a time
// from the front; a link's text is put in front of what is left.
class PendingPath {
 public:
  // False when `path` does not fit.
  bool assign(std::string_view path) { return replace_front(path, 0); }

  bool empty() const { return start_ == length_; }
  bool is_absolute() const { return start_ < length_ && text_[start_] == '/'; }

  // The next component (skipping slashes) into `out`, and whether any
  // component follows it. False when the component is too long for a name.
  bool take(char (&out)[NAME_MAX + 1], bool& last, bool& trailing_slash) {
    while (start_ < length_ && text_[start_] == '/') ++start_;
    std::size_t end = start_;
    while (end < length_ && text_[end] != '/') ++end;
    if (end - start_ > NAME_MAX) return false;
    std::memcpy(out, text_ + start_, end - start_);
    out[end - start_] = '\0';
    start_ = end;
    std::size_t next = start_;
    while (next < length_ && text_[next] == '/') ++next;
    trailing_slash = next > start_ && next == length_;
    last = next == length_;
    return true;
  }

  // Puts `link` in front of what is left; false when it does not fit.
  bool push_front(std::string_view link) { return replace_front(link, start_); }

 private:
  bool replace_front(std::string_view front, std::size_t rest_start) {
    const std::size_t rest = length_ - rest_start;
    const std::size_t separator = rest > 0 ? 1 : 0;
    if (front.size() + separator + rest >= sizeof text_) return false;
    std::memmove(text_ + front.size() + separator, text_ + rest_start, rest);
    std::memcpy(text_, front.data(), front.size());
    if (separator != 0) text_[front.size()] = '/';
    start_ = 0;
    length_ = front.size() + separator + rest;
    return true;
  }

  char text_[2 * PATH_MAX] = {};
  std::size_t start_ = 0;
  std::size_t length_ = 0;
};

// A folder of /proc, where a descriptor's link (fd/1) names no path but the
// descriptor itself.
bool is_descriptor_folder(int folder_fd) {
  struct statfs info;
  return ::fstatfs(folder_fd, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

WholeFile::~WholeFile() {
  file_.reset();
  remove_temporary();
}

void WholeFile::remove_temporary() {
  if (!temporary_exists_) return;
  const InterruptionsHeld held;
  ::unlinkat(folder_fd_, temporary_, 0);
  forget_temporary_file(temporary_record_);
  temporary_exists_ = false;
  temporary_record_ = -1;
}

bool WholeFile::open(std::string_view path, std::string_view label, const FileIdentity& protected_file,
                     ExistingFile existing_files, const ManyFiles& many) {
  existing_files_ = existing_files;
  kept_ = many.kept;
  folders_ = many.folders;
  label_.assign(label);
  protected_ = protected_file;
  if (path.empty()) report_host_error(ENOENT, label_.view());
  if (path.find('\0') != std::string_view::npos) report_io_failure(CLASS_FILE_NAME, CODE_FILE_NAME, label);
  if (path.size() >= sizeof path_) report_host_error(ENAMETOOLONG, label_.view());
  std::memcpy(path_, path.data(), path.size());
  path_[path.size()] = '\0';

  switch (resolve()) {
    case Destination::new_file:
      create_temporary(nullptr);
      return true;
    case Destination::regular_file:
      if (existing_files_ == ExistingFile::keep) return false;
      create_temporary(&existing_);
      return true;
    case Destination::in_place:
      return open_in_place();
    case Destination::descriptor_link:
      return open_in_place(true);
  }
  return false;
}

void WholeFile::open_folder(int from, const char* name) {
  if (const int error = open_retrying(from, name, FOLDER_FLAGS, own_folder_); error != 0) {
    report_host_error(error, label_.view());
  }
  folder_fd_ = own_folder_.get();
  if (::fstat(folder_fd_, &folder_info_) != 0) report_host_error(errno, label_.view());
}

// Starts from the cached folder when it is the one `folder_text` named last
// and still exists.
bool WholeFile::resume_from_cache(std::string_view folder_text) {
  FolderCache& cache = *folders_;
  if (!cache.folder_.is_open() || std::string_view(cache.text_, cache.length_) != folder_text) return false;
  // A folder removed since (no links left to it) takes no file: the name is
  // resolved again, and fails as it would have.
  if (::fstat(cache.folder_.get(), &folder_info_) != 0 || folder_info_.st_nlink == 0) {
    cache.folder_.reset();
    return false;
  }
  folder_fd_ = cache.folder_.get();
  return true;
}

WholeFile::Destination WholeFile::resolve() {
  PendingPath pending;
  const std::string_view whole(path_);
  // The text of the file's folder, where a cache may know it: a last
  // component that names a file (not ".", "..", nor a slash at the end).
  const std::size_t slash = whole.rfind('/');
  const std::string_view last_text = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
  std::string_view folder_text;
  bool cacheable = folders_ != nullptr && !last_text.empty() && last_text != "." && last_text != "..";
  if (cacheable) folder_text = whole.substr(0, whole.size() - last_text.size());
  if (cacheable && folder_text.size() < sizeof folders_->text_ && resume_from_cache(folder_text)) {
    cacheable = false;
    if (!pending.assign(last_text)) report_host_error(ENAMETOOLONG, label_.view());
  } else {
    if (!pending.assign(path_)) report_host_error(ENAMETOOLONG, label_.view());
    open_folder(AT_FDCWD, pending.is_absolute() ? "/" : ".");
  }

  int links = 0;
  // The name itself was a link: a link that leads nowhere is refused.
  bool through_final_link = false;
  for (;;) {
    char name[NAME_MAX + 1];
    bool last = false;
    bool trailing_slash = false;
    if (!pending.take(name, last, trailing_slash)) report_host_error(ENAMETOOLONG, label_.view());
    const std::string_view component(name);
    if (last && cacheable) {
      // The folder of the name as given, every folder on its way resolved
      // and checked: kept for the next name in it.
      cacheable = false;
      if (folder_text.size() < sizeof folders_->text_) {
        folders_->folder_ = std::move(own_folder_);
        folder_fd_ = folders_->folder_.get();
        std::memcpy(folders_->text_, folder_text.data(), folder_text.size());
        folders_->length_ = folder_text.size();
      }
    }
    if (component.empty() || component == "." || component == "..") {
      if (last) report_host_error(EISDIR, label_.view());
      if (component == "..") open_folder(folder_fd_, "..");
      continue;
    }

    struct stat info;
    if (const int error = retrying([&] { return ::fstatat(folder_fd_, name, &info, AT_SYMLINK_NOFOLLOW); });
        error != 0) {
      if (through_final_link && (error == ENOENT || error == ENOTDIR)) refuse_protected(label_.view());
      if (error == ENOENT && last && !trailing_slash) {
        std::memcpy(name_, name, component.size() + 1);
        return Destination::new_file;
      }
      if (error == ENOENT) report_io_failure(CLASS_FILE_NOT_FOUND, CODE_MISSING_DIRECTORY, label_.view());
      report_host_error(error, label_.view());
    }

    if (S_ISLNK(info.st_mode)) {
      if (++links > LINK_LIMIT) report_host_error(ELOOP, label_.view());
      if (is_planted_link(folder_info_, info)) refuse_protected(label_.view());
      char text[PATH_MAX + 1];
      const ssize_t length = ::readlinkat(folder_fd_, name, text, PATH_MAX);
      if (length < 0) report_host_error(errno, label_.view());
      if (length == 0) report_host_error(ENOENT, label_.view());
      if (length >= PATH_MAX) report_host_error(ENAMETOOLONG, label_.view());
      std::size_t size = static_cast<std::size_t>(length);
      if (last && text[0] != '/' && is_descriptor_folder(folder_fd_)) {
        std::memcpy(name_, name, component.size() + 1);
        return Destination::descriptor_link;
      }
      // A link named with a slash at its end must lead to a folder.
      if (trailing_slash) text[size++] = '/';
      if (last) through_final_link = true;
      if (!pending.push_front({text, size})) report_host_error(ENAMETOOLONG, label_.view());
      if (pending.is_absolute()) open_folder(AT_FDCWD, "/");
      continue;
    }

    if (!last || trailing_slash) {
      if (!S_ISDIR(info.st_mode)) report_host_error(ENOTDIR, label_.view());
      if (last) report_host_error(EISDIR, label_.view());
      open_folder(folder_fd_, name);
      continue;
    }

    // The file itself.
    std::memcpy(name_, name, component.size() + 1);
    if (is_protected(info)) refuse_protected(label_.view());
    if (S_ISDIR(info.st_mode)) report_host_error(EISDIR, label_.view());
    if (is_planted_file(folder_info_, info)) refuse_protected(label_.view());
    if (S_ISREG(info.st_mode)) {
      if (const int error = retrying([&] { return ::faccessat(folder_fd_, name_, W_OK, AT_EACCESS); });
          error != 0) {
        report_host_error(error, label_.view());
      }
      existing_ = info;
      return Destination::regular_file;
    }
    return Destination::in_place;
  }
}

void WholeFile::create_temporary(const struct stat* existing) {
  remove_stale_temporaries(folder_fd_, folder_info_);
  for (int attempt = 0;; ++attempt) {
    make_temporary_name(name_, temporary_);
    const InterruptionsHeld held;
    // A new file gets the usual mode under the umask; a replacement stays
    // private until commit() gives it the old file's permission bits.
    const int error =
        open_retrying(folder_fd_, temporary_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                      file_, existing != nullptr ? 0600 : 0666);
    if (error == 0) {
      temporary_exists_ = true;
      temporary_record_ = remember_temporary_file(folder_fd_, temporary_);
      break;
    }
    if (error == EEXIST && attempt + 1 < CREATE_ATTEMPTS) continue;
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

bool WholeFile::open_in_place(bool through_link) {
  // Never through a link (the name was no link when it was looked at), but
  // for a descriptor's link of /proc.
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (through_link ? 0 : O_NOFOLLOW);
  if (const int error = open_retrying(folder_fd_, name_, flags, file_); error != 0) {
    report_host_error(error, label_.view());
  }
  struct stat info;
  if (::fstat(file_.get(), &info) != 0) report_host_error(errno, label_.view());
  if (is_protected(info) || is_planted_file(folder_info_, info)) refuse_protected(label_.view());
  if (S_ISREG(info.st_mode)) {
    // A regular file took the name's place since it was looked at: it is
    // replaced whole like any other.
    file_.reset();
    if (existing_files_ == ExistingFile::keep) return false;
    existing_ = info;
    create_temporary(&existing_);
  }
  return true;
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

bool WholeFile::commit(DiskFlush disk_flush) {
  write_out();
  const int fd = file_.get();
  if (temporary_exists_) {
    const bool replaces_a_file = has_mode_;
    if (disk_flush == DiskFlush::before_rename || replaces_a_file) {
      if (const int error = retrying([&] { return ::fsync(fd); }); error != 0)
        report_host_error(error, label_.view());
    }
    if (has_mode_) {
      if (const int error = retrying([&] { return ::fchmod(fd, existing_.st_mode & 0777); }); error != 0)
        report_host_error(error, label_.view());
    }
  }
  if (const int error = file_.close(); error != 0) report_host_error(error, label_.view());
  if (!temporary_exists_) return true;

  // The name may have been pointed at the input since it was opened.
  struct stat info;
  if (retrying([&] { return ::fstatat(folder_fd_, name_, &info, 0); }) == 0 && is_protected(info))
    refuse_protected(label_.view());
  const InterruptionsHeld held;
  if (existing_files_ == ExistingFile::keep) {
    if (!place_without_replacing()) {
      remove_temporary();
      return false;
    }
  } else if (const int error =
                 retrying([&] { return ::renameat(folder_fd_, temporary_, folder_fd_, name_); });
             error != 0) {
    report_host_error(error, label_.view());
  }
  forget_temporary_file(temporary_record_);
  temporary_exists_ = false;
  temporary_record_ = -1;
  return true;
}

bool WholeFile::place_without_replacing() {
  int error =
      retrying([&] { return ::renameat2(folder_fd_, temporary_, folder_fd_, name_, RENAME_NOREPLACE); });
  if (error == EINVAL || error == ENOSYS) {
    // A filesystem that cannot rename so: a hard link is made as exclusively.
    error = retrying([&] { return ::linkat(folder_fd_, temporary_, folder_fd_, name_, 0); });
    if (error == 0) ::unlinkat(folder_fd_, temporary_, 0);
  }
  if (error == EEXIST) return false;
  if (error != 0) report_host_error(error, label_.view());
  return true;
}

}  // namespace kav
