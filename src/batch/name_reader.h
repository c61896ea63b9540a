// SPDX-License-Identifier: MIT
// The series names of a batch, one after another, from the command line, from
// list files and from standard input, in the order the sources were given.
// Every list is read once, whatever it is (a file, a pipe, a FIFO, a
// terminal): as the batch proceeds, so that a list of any length needs no
// more memory than its longest name, or, for a batch that must know all its
// series before the first report, all at once into memory, up to a limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "common/descriptor.h"
#include "common/file_identity.h"

namespace kav::batch {

// The most of a list line that is kept as a name. A longer line becomes a
// name that fails as a refused file name; like every name longer than 64
// characters, its failure shows its first 64 characters and "...", and its
// file column in the table the kept part and "...".
inline constexpr std::size_t LIST_NAME_CAPACITY = 4096;

// The most that store() keeps: names, and bytes of names (each long line
// counted as the part kept). About 224 MiB at most with the files' identities
// the batch keeps beside them (16 bytes a name).
struct StoreLimits {
  std::size_t names = std::size_t{1} << 22;    // 4,194,304
  std::size_t bytes = std::size_t{128} << 20;  // 128 MiB
};

// One name of the batch. `too_long` marks a list line that did not fit: its
// text is the line's beginning followed by "...".
struct SeriesName {
  std::string text;
  bool too_long = false;
};

class NameReader {
 public:
  explicit NameReader(const std::vector<NameSource>& sources) : sources_(sources) {}
  ~NameReader();
  NameReader(const NameReader&) = delete;
  NameReader& operator=(const NameReader&) = delete;

  // Opens every list file at once, so that a missing list stops the batch
  // before any series is analysed. Returns false with `problem` set
  // ("cannot read list FILE: reason") when one cannot be opened.
  bool open_lists(std::string& problem);

  // Reads every name of every source now, into memory, after open_lists().
  // Returns false with `problem` set when a list cannot be read or the names
  // go beyond the limits above (reading stops there). next() then gives the
  // stored names, and rewind() starts them again.
  bool store(std::string& problem, const StoreLimits& limits = {});
  void rewind() { stored_next_ = 0; }

  // The identities of the open lists, standard input among them when it is
  // one (a report must not replace a list), after open_lists().
  const std::vector<FileIdentity>& list_files() const { return list_files_; }

  // The next name into `name` (its storage reused); false at the end. Empty
  // lines of a list are passed over. A read error of a list ends the names
  // and is kept in read_problem().
  bool next(SeriesName& name);

  const std::string& read_problem() const { return read_problem_; }

  // How many names the sources hold: the names stored, or, without store(),
  // counted after open_lists() and before the first next() by reading each
  // list file once more; none when a list is standard input or another
  // stream that cannot be read twice.
  std::optional<std::size_t> count_names() const;

 private:
  // A list read through one buffer. The constructor is written out: clang
  // does not take a nested class with member initializers as default
  // constructible inside the enclosing class, which std::optional asks.
  struct ListStream {
    ListStream() {}
    int fd = -1;
    Descriptor owned;  // fd, when it is a list file's
    char buffer[65536];
    std::size_t filled = 0;
    std::size_t position = 0;
    bool at_end = false;
  };

  // The next non-empty line of the current list, or false at its end.
  bool next_line(SeriesName& name);
  bool refill();
  bool next_from_sources(SeriesName& name);

  // A stored name: where it ends in stored_text_, and whether it was cut.
  struct StoredName {
    std::uint32_t end;
    bool too_long;
  };

  const std::vector<NameSource>& sources_;
  std::vector<Descriptor> list_fds_;  // by source index, none for names and stdin
  std::size_t next_source_ = 0;
  std::optional<ListStream> list_;
  std::string read_problem_;
  std::vector<FileIdentity> list_files_;

  bool stored_ = false;
  std::string stored_text_;
  std::vector<StoredName> stored_names_;
  std::size_t stored_next_ = 0;
};

}  // namespace kav::batch
