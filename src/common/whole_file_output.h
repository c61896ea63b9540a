// SPDX-License-Identifier: MIT
// Writing an output file so that a failure never damages what its name held
// before: the new content appears whole, or the old file stays as it was.
//
// The name is resolved one component at a time, every folder opened as it is
// reached, so that nothing on the way can be swapped for a link between the
// looks and the writes. Every symbolic link on the way (to a folder or to the
// file) is followed, unless it lies in a sticky folder that others may write
// (world-writable such as /tmp, or group-writable) and belongs neither to that
// folder's owner nor to the user running the program; a link that leads
// nowhere is refused too. Both are "Protected
// file" (1035).
//
// Where the name leads:
//   no file yet, or a regular file
//       The bytes go into a new temporary file in the same folder
//       (".NAME.kav-tmp-PID-XXXXXX", created exclusively, never through a link;
//       see temporary_files.h). On commit() it is flushed to disk, given the
//       old file's permission bits (and owner, where the user may) or the
//       usual creation mode under the umask, closed, checked once more
//       against the protected file, and renamed over the name. Two writers
//       racing on one name leave one whole file, the last one renamed.
//   a directory
//       Refused as "Protected file".
//   anything else (a character device such as /dev/null, a FIFO, a terminal)
//       Written in place: there is no file to keep.
// A regular file, FIFO or device in a sticky folder that others may write
// (world- or group-writable) is refused as "Protected file" when it belongs
// neither to the user running the program nor to the folder's owner: another
// user may have planted it there to receive what is written (the kernel's
// protected_regular and protected_fifos rules, applied here whatever the
// machine's settings).
//
// A failure before the rename (a write error, a full disk, a file-size limit,
// the caller's own failure unwinding) removes the temporary file, and so does
// every signal that ends the process (see temporary_files.h). Failures end
// the run with the failure block of the host's error, naming the file by its
// label.
#pragma once

#include <limits.h>

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

#include "common/byte_stream.h"
#include "common/descriptor.h"
#include "common/file_identity.h"
#include "common/file_label.h"
#include "common/temporary_files.h"

namespace kav {

// The folder that a program writing many files found for the last of them,
// kept open, with the text that named it ("out/" of "out/a.rep"), so that
// the next file named there skips resolving and checking that folder again:
// it is checked once (and its state read again for every file, so that its
// sticky and writable bits, which the planted-file rules read, are always
// current). A folder once resolved stays the one written into even if its
// name is later moved or pointed elsewhere: nothing swapped in later can
// lead a file anywhere else. One thread's own; it must outlive every
// WholeFile that uses it.
class FolderCache {
 public:
  FolderCache() = default;
  FolderCache(const FolderCache&) = delete;
  FolderCache& operator=(const FolderCache&) = delete;

 private:
  friend class WholeFile;
  char text_[PATH_MAX] = {};
  std::size_t length_ = 0;
  Descriptor folder_;
};

// What a program that writes many files gives each of them: the files none
// of them may replace beyond the input's own (sorted by identity_before,
// compared with the file the name leads to, links followed, as the input's
// own is), and the folder kept from the last one.
struct ManyFiles {
  std::span<const FileIdentity> kept;
  FolderCache* folders = nullptr;
};

// The file being written. It is no ByteOutput itself (see WholeFileOutput):
// opening it touches no object with virtual functions, whose first use the
// undefined-behaviour sanitizer checks with the help of a pipe, which a run
// out of descriptors cannot make.
class WholeFile {
 public:
  // The bytes are gathered in `buffer` (the caller's, for the whole write)
  // and written out when it is full and at commit().
  explicit WholeFile(std::span<char> buffer) : buffer_(buffer) {}
  // Without commit(): the temporary file is closed and removed.
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // What becomes of a regular file that stands at the name: replaced, or
  // kept (for a file that must never take the place of one, such as the
  // picture of a failed run).
  enum class ExistingFile { replace, keep };

  // Prepares writing `path`, which must not lead to `protected_file` (the
  // file an input was read from) nor to any of `many.kept` by any name.
  // `label` names the file in failure blocks. False, with nothing opened, when a regular file stands at
  // the name and `existing_files` is keep.
  bool open(std::string_view path, std::string_view label, const FileIdentity& protected_file,
            ExistingFile existing_files = ExistingFile::replace, const ManyFiles& many = {});

  void write(const char* bytes, std::size_t count) {
    // Most writes are a line that fits in the buffer's room.
    if (count <= buffer_.size() - filled_) {
      std::memcpy(buffer_.data() + filled_, bytes, count);
      filled_ += count;
      return;
    }
    write_beyond_room(bytes, count);
  }

  // When the new content is flushed to disk: before the rename, so that not
  // even a power failure can leave the name with part of it; or, for a name
  // that held no file, by the caller later (a program that writes many new
  // files at once flushes them together with one sync, as a flush per file
  // would limit it to the speed at which the disk confirms writes). A file
  // that replaces an existing one is always flushed before the rename: a
  // power failure must not trade the old file for an empty one.
  enum class DiskFlush { before_rename, by_caller };

  // Writes out the rest and puts the file in place: true, or false (the new
  // content removed) when existing files are kept and one took the name
  // since open().
  bool commit(DiskFlush disk_flush = DiskFlush::before_rename);

  // The folder the file is in, once opened (for a caller that flushes it).
  int folder() const { return folder_fd_; }
  const struct stat& folder_info() const { return folder_info_; }

 private:
  // Where the name leads, every folder and link on the way resolved: folder_
  // and name_ are the file's place.
  // descriptor_link: a link of /proc that stands for an open descriptor
  // (/dev/stdout leads to /proc/self/fd/1), whose text ("pipe:[1234]") is no
  // path: it is opened through the link and written in place.
  enum class Destination { new_file, regular_file, in_place, descriptor_link };
  Destination resolve();
  bool resume_from_cache(std::string_view folder_text);
  void open_folder(int from, const char* name);
  bool is_protected(const struct stat& info) const { return protected_.is(info) || is_one_of(kept_, info); }
  void create_temporary(const struct stat* existing);
  bool open_in_place(bool through_link = false);
  bool place_without_replacing();
  void write_out();
  void write_beyond_room(const char* bytes, std::size_t count);
  void remove_temporary();

  std::span<char> buffer_;
  std::size_t filled_ = 0;
  FileLabel label_;
  FileIdentity protected_;
  std::span<const FileIdentity> kept_;
  FolderCache* folders_ = nullptr;
  char path_[PATH_MAX] = {};  // the name as given
  // The folder the file is in (opened with O_PATH): own_folder_, or the
  // cache's.
  int folder_fd_ = -1;
  Descriptor own_folder_;
  struct stat folder_info_ {};
  char name_[NAME_MAX + 1] = {};  // the file's name in that folder
  char temporary_[TEMPORARY_NAME_CAPACITY] = {};
  Descriptor file_;  // the descriptor written: the temporary file or the file itself
  int temporary_record_ = -1;
  bool temporary_exists_ = false;
  bool has_mode_ = false;  // the old file's permission bits are kept
  ExistingFile existing_files_ = ExistingFile::replace;
  struct stat existing_ {};
};

// An opened WholeFile as a byte stream (for the record writers). Flushing
// keeps the bytes gathered: they reach the file at commit().
class WholeFileOutput final : public ByteOutput {
 public:
  explicit WholeFileOutput(WholeFile& file) : file_(file) {}
  void write(const char* bytes, std::size_t count) override { file_.write(bytes, count); }

 private:
  WholeFile& file_;
};

}  // namespace kav
