// SPDX-License-Identifier: MIT
#include "import/table_input.h"

#include <algorithm>

#include "common/descriptor.h"
#include "import/gzip_input.h"
#include "import/input_format.h"

namespace kav::import {

namespace {

std::string too_large(std::size_t capacity, std::string_view what) {
  return std::string(what) + " " + std::to_string(capacity >> 20) +
         " MiB: kav reads 512 pairs; export the part you need";
}

}  // namespace

std::optional<ImportProblem> TableInput::inflate(std::size_t capacity) {
  std::string text;
  const GzipResult result = inflate_gzip(text_, capacity, text);
  switch (result.status) {
    case GzipResult::Status::inflated:
      break;
    case GzipResult::Status::too_large:
      return ImportProblem{0, 0, too_large(capacity, "a gzip file that decompresses to more than")};
    case GzipResult::Status::truncated:
      return ImportProblem{0, 0,
                           "a gzip file cut short: it ends inside its compressed data (copied or "
                           "downloaded only in part?)"};
    case GzipResult::Status::corrupt:
      return ImportProblem{0, 0,
                           "a damaged gzip file: " + result.detail + " at byte " + std::to_string(result.at) +
                               " (gzip -t FILE tests it)"};
    case GzipResult::Status::trailing_bytes:
      return ImportProblem{
          0, 0,
          "a gzip file with bytes that are not gzip after its end, from byte " + std::to_string(result.at)};
  }
  text_ = std::move(text);
  gzip_ = true;
  return std::nullopt;
}

std::optional<ImportProblem> TableInput::read(int fd, std::size_t capacity) {
  char buffer[65536];
  for (;;) {
    std::size_t count = 0;
    if (read_retrying(fd, buffer, sizeof buffer, count) != 0) return ImportProblem{-1, 0, "read error"};
    if (count == 0) break;
    if (text_.size() + count > capacity) return ImportProblem{0, 0, too_large(capacity, "larger than")};
    text_.append(buffer, count);
  }
  return unpack(capacity);
}

std::optional<ImportProblem> TableInput::take(std::string_view bytes, std::size_t capacity) {
  if (bytes.size() > capacity) return ImportProblem{0, 0, too_large(capacity, "larger than")};
  text_ = bytes;
  return unpack(capacity);
}

std::optional<ImportProblem> TableInput::unpack(std::size_t capacity) {
  if (is_gzip(text_)) {
    if (auto problem = inflate(capacity)) return problem;
  }
  if (const std::optional<KnownFormat> format = known_binary_format(text_)) {
    return ImportProblem{0, 0,
                         std::string(format->name) + (gzip_ ? " inside the gzip file" : "") +
                             ", not a text table: " + std::string(format->advice)};
  }
  if (JsonArray::opens(text_)) {
    file_bytes_ = std::move(text_);
    if (const auto problem = json_.split(file_bytes_, text_)) {
      return ImportProblem{problem->line, problem->column, problem->message};
    }
    json_array_ = true;
  }
  return std::nullopt;
}

void TableInput::locate(std::optional<ImportProblem>& problem, ImportedSeries& series) const {
  series.gzip = gzip_;
  series.json_array = json_array_;
  if (!json_array_) return;
  if (problem && problem->line > 0) {
    const JsonArray::Place place = json_.position(problem->line, std::max(problem->column, 1));
    problem->line = place.line;
    problem->column = place.column;
  }
  const auto file_line = [this](int line) { return line > 0 ? json_.position(line, 1).line : line; };
  for (int i = 0; i < series.count; ++i) series.line[i] = file_line(series.line[i]);
  series.first_row_line = file_line(series.first_row_line);
  series.time_origin_line = file_line(series.time_origin_line);
}

}  // namespace kav::import
