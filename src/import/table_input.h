// SPDX-License-Identifier: MIT
// The bytes of a table file as the reader takes them. A gzip file is
// decompressed (see gzip_input.h); an archive, a workbook, a document, an
// image or another binary format is refused naming what it is (see
// input_format.h); a JSON array of objects is read as JSON lines, one object
// a line (see json_array.h), and the places in what the reader says are
// taken back to the file's own lines and columns.
//
// Example: "data.csv.gz", gzip of "t,x\n1,2\n", gives the bytes "t,x\n1,2\n"
// and gzip set; an xlsx workbook is refused with "an xlsx workbook (zipped
// XML), not a text table: save it as CSV ...".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "import/imported_series.h"
#include "import/json_array.h"

namespace kav::import {

class TableInput {
 public:
  TableInput() = default;
  TableInput(const TableInput&) = delete;  // what locate() needs points into it
  TableInput& operator=(const TableInput&) = delete;

  // Reads the descriptor to its end (never more than `capacity` bytes, nor
  // more once decompressed). A read error is returned with line -1, errno
  // set. Called once.
  std::optional<ImportProblem> read(int fd, std::size_t capacity);
  // The same for a table already in memory. Called once, instead of read().
  std::optional<ImportProblem> take(std::string_view bytes, std::size_t capacity);

  // The text of the table, for the reader to take.
  std::string& text() { return text_; }

  // Says in `series` how the file was read, and takes the places of the
  // problem and of the series' lines back to the file's own (a JSON array's
  // objects were read one a line).
  void locate(std::optional<ImportProblem>& problem, ImportedSeries& series) const;

 private:
  // The bytes read: decompressed, refused by their format, or a JSON array
  // split into its objects.
  std::optional<ImportProblem> unpack(std::size_t capacity);
  std::optional<ImportProblem> inflate(std::size_t capacity);

  std::string text_;
  bool gzip_ = false;
  bool json_array_ = false;
  std::string file_bytes_;  // a JSON array's file as written, which json_ points into
  JsonArray json_;
};

}  // namespace kav::import
