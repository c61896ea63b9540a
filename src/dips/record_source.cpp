// SPDX-License-Identifier: MIT
#include "dips/record_source.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "common/descriptor.h"
#include "engine/table_import.h"

namespace kav::dips {

struct LayoutOptions::Values : import::ImportOptions {};

LayoutOptions::LayoutOptions() : values_(std::make_unique<Values>()) {}
LayoutOptions::~LayoutOptions() = default;
LayoutOptions::LayoutOptions(const LayoutOptions& other)
    : values_(std::make_unique<Values>(*other.values_)) {}
LayoutOptions& LayoutOptions::operator=(const LayoutOptions& other) {
  *values_ = *other.values_;
  return *this;
}

void LayoutOptions::take(const import::ImportOptions& options) {
  static_cast<import::ImportOptions&>(*values_) = options;
}

struct Record::Rows : import::ImportedRecord {};

Record::Record() : rows_(std::make_unique<Rows>()) {}
Record::~Record() = default;

std::string_view Record::t_text(std::size_t row) const {
  return rows_->t_text(row);
}
int Record::line(std::size_t row) const {
  return rows_->line(row);
}
bool Record::time_stamps() const {
  return rows_->summary().time_stamps;
}
std::string_view Record::time_origin() const {
  return rows_->summary().time_origin;
}

namespace {

std::string cannot(std::string_view what, const std::string& path) {
  return "cannot " + std::string(what) + " " + import::shown(path) + ": " + std::strerror(errno);
}

std::string problem_text(const std::string& path, const import::ImportProblem& problem) {
  std::string text = import::problem_line(path, problem);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

std::optional<std::string> Record::read(const std::string& path, const LayoutOptions& options) {
  Descriptor file;
  open_retrying(path.c_str(), O_RDONLY | O_CLOEXEC, file);
  if (!file.is_open()) return cannot("open", path);
  if (auto problem = import::import_record(file.get(), options.values(), *rows_)) {
    if (problem->line < 0) return cannot("read", path);
    return problem_text(path, *problem);
  }
  const std::size_t n = rows_->size();
  t_.resize(n);
  x_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    t_[i] = static_cast<double>(rows_->t(i));
    x_[i] = rows_->x(i);
    if (i > 0 && rows_->t(i) < rows_->t(i - 1)) {
      return import::shown(path) + ":" + std::to_string(rows_->line(i)) +
             ": t goes back in time here: the record's rows must be in time order";
    }
  }
  return std::nullopt;
}

void Record::window(std::size_t first, std::size_t last, std::size_t every, const LayoutOptions& options,
                    Window& window) const {
  const std::size_t n = rows_->size();
  while (first > 0 && rows_->t(first - 1) == rows_->t(first)) --first;
  while (last + 1 < n && rows_->t(last + 1) == rows_->t(last)) ++last;
  window.first = first;
  window.last = last;
  window.every = every;
  if (!series_) series_ = std::make_unique<import::WindowSeries>();
  import::window_series_text(*rows_, first, last, every, options.values(), *series_);
  window.text = series_->text;
  window.offset = series_->offset;
  window.offset_value = 0.0;
  if (!window.offset.empty()) {
    const char* end = window.offset.data() + window.offset.size();
    std::from_chars(window.offset.data(), end, window.offset_value);
  }
  window.problem.reset();
  if (series_->problem) {
    window.problem = "line " + std::to_string(series_->problem->line) + ": " + series_->problem->message;
  }
}

std::string absolute_time_text(float value, std::string_view offset) {
  char digits[32];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  return import::add_decimal(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)),
                             offset);
}

}  // namespace kav::dips
