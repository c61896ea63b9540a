// SPDX-License-Identifier: MIT
#include "batch/name_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "common/descriptor.h"
#include "common/file_name_rules.h"

namespace kav::batch {
namespace {

// Counts the non-empty lines of an open list without moving its position;
// none when it is not a regular file (a pipe cannot be read twice) or cannot
// be read.
std::optional<std::size_t> count_list_names(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  static char buffer[65536];
  std::size_t count = 0;
  bool line_has_text = false;
  off_t offset = 0;
  for (;;) {
    std::size_t got = 0;
    // Reading at an explicit offset leaves the descriptor's own position at the start, where
    // refill() later begins to read the same list.
    if (pread_retrying(fd, buffer, sizeof buffer, offset, got) != 0) return std::nullopt;
    if (got == 0) break;
    offset += static_cast<off_t>(got);
    for (std::size_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        if (line_has_text) ++count;
        line_has_text = false;
      } else {
        line_has_text = true;
      }
    }
  }
  // The last line may lack its newline: "a\n\nb" counts 1 at the first newline, nothing for the
  // empty line, and 1 here for "b", which gives 2.
  return count + (line_has_text ? 1 : 0);
}

// "128 MiB", or "100 bytes" for a limit that is no whole number of MiB.
std::string byte_count(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Whether a line gave a name; a line too long to be one is marked as cut.
bool finish_name(SeriesName& name) {
  // The mark is added after the cut, so the text of a cut name is longer than LIST_NAME_CAPACITY
  // by the mark's length.
  if (name.too_long) name.text.append(NAME_CUT_MARK);
  return !name.text.empty() || name.too_long;
}

}  // namespace

NameReader::~NameReader() = default;

bool NameReader::open_lists(std::string& problem) {
  list_fds_.clear();
  list_fds_.resize(sources_.size());
  list_files_.clear();
  bool standard_input_noted = false;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    int fd = STDIN_FILENO;
    if (sources_[i].kind == NameSource::Kind::name) continue;
    if (sources_[i].kind == NameSource::Kind::list_file) {
      if (const int error = open_retrying(sources_[i].text.c_str(), O_RDONLY | O_CLOEXEC, list_fds_[i]);
          error != 0) {
        problem = "cannot read list " + sources_[i].text + ": " + std::strerror(error);
        return false;
      }
      fd = list_fds_[i].get();
    } else if (std::exchange(standard_input_noted, true)) {
      continue;
    }
    struct stat info;
    if (::fstat(fd, &info) == 0) list_files_.push_back(FileIdentity::of(info));
  }
  return true;
}

bool NameReader::store(std::string& problem, const StoreLimits& limits) {
  stored_text_.clear();
  stored_names_.clear();
  SeriesName name;
  while (next_from_sources(name)) {
    if (stored_names_.size() == limits.names) {
      problem = "the lists name more than " + std::to_string(limits.names) +
                " series, the most a batch with reports reads ahead; use --no-reports or split the lists";
      return false;
    }
    if (name.text.size() > limits.bytes - stored_text_.size()) {
      problem = "the names of the lists take more than " + byte_count(limits.bytes) +
                ", the most a batch with reports reads ahead; use --no-reports or split the lists";
      return false;
    }
    stored_text_.append(name.text);
    stored_names_.push_back({static_cast<std::uint32_t>(stored_text_.size()), name.too_long});
  }
  if (!read_problem_.empty()) {
    problem = read_problem_;
    return false;
  }
  stored_ = true;
  stored_next_ = 0;
  return true;
}

bool NameReader::next(SeriesName& name) {
  if (!stored_) return next_from_sources(name);
  if (stored_next_ == stored_names_.size()) return false;
  const std::size_t begin = stored_next_ == 0 ? 0 : stored_names_[stored_next_ - 1].end;
  const StoredName& stored = stored_names_[stored_next_++];
  name.text.assign(stored_text_, begin, stored.end - begin);
  name.too_long = stored.too_long;
  return true;
}

bool NameReader::next_from_sources(SeriesName& name) {
  if (list_fds_.size() != sources_.size()) {
    list_fds_.clear();
    list_fds_.resize(sources_.size());
  }
  for (;;) {
    if (list_) {
      if (next_line(name)) return true;
      list_.reset();
      if (!read_problem_.empty()) return false;
      continue;
    }
    if (next_source_ == sources_.size()) return false;
    const std::size_t index = next_source_++;
    const NameSource& source = sources_[index];
    switch (source.kind) {
      case NameSource::Kind::name:
        name.text.assign(source.text);
        name.too_long = false;
        return true;
      case NameSource::Kind::list_stdin:
        list_.emplace();
        list_->fd = STDIN_FILENO;
        break;
      case NameSource::Kind::list_file:
        list_.emplace();
        list_->owned = std::move(list_fds_[index]);
        list_->fd = list_->owned.get();
        break;
    }
  }
}

bool NameReader::refill() {
  ListStream& list = *list_;
  std::size_t got = 0;
  if (const int error = read_retrying(list.fd, list.buffer, sizeof list.buffer, got); error != 0) {
    // next() has already stepped past the current source, so its index is one less.
    const std::size_t index = next_source_ - 1;
    const std::string label =
        sources_[index].kind == NameSource::Kind::list_file ? sources_[index].text : "standard input";
    read_problem_ = "cannot read list " + label + ": " + std::strerror(error);
  }
  if (got == 0) {
    // Remembered because the end can be met with an unfinished last line: that line is returned
    // first, and the next call must find the end without reading the closed descriptor.
    list.at_end = true;
    list.owned.reset();
    return false;
  }
  list.filled = got;
  list.position = 0;
  return true;
}

bool NameReader::next_line(SeriesName& name) {
  ListStream& list = *list_;
  name.text.clear();
  name.too_long = false;
  for (;;) {
    if (list.position == list.filled) {
      // The buffer is used up and nothing follows: what has gathered is the last line, returned as
      // a name if it has text.
      if (list.at_end || !refill()) return finish_name(name);
    }
    const char* start = list.buffer + list.position;
    const std::size_t available = list.filled - list.position;
    const void* newline = std::memchr(start, '\n', available);
    const std::size_t take =
        newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - start) : available;
    // Cannot wrap below zero, since no append goes beyond the capacity. A line of 5000 bytes keeps
    // its first 4096 and sets too_long; the other 904 are still consumed, so the next name starts
    // at the next line.
    const std::size_t room = LIST_NAME_CAPACITY - name.text.size();
    if (take > room) name.too_long = true;
    name.text.append(start, take < room ? take : room);
    list.position += take;
    if (newline) {
      ++list.position;
      // An empty line leaves the name empty and unmarked, so the loop goes on without clearing it
      // again.
      if (finish_name(name)) return true;
    }
  }
}

std::optional<std::size_t> NameReader::count_names() const {
  if (stored_) return stored_names_.size();
  std::size_t count = 0;
  for (const NameSource& source : sources_) {
    switch (source.kind) {
      case NameSource::Kind::name:
        ++count;
        break;
      case NameSource::Kind::list_stdin:
        return std::nullopt;
      case NameSource::Kind::list_file: {
        const int fd =
            list_fds_.empty() ? -1 : list_fds_[static_cast<std::size_t>(&source - sources_.data())].get();
        if (fd < 0) return std::nullopt;
        const std::optional<std::size_t> names = count_list_names(fd);
        if (!names) return std::nullopt;
        count += *names;
        break;
      }
    }
  }
  return count;
}

}  // namespace kav::batch
