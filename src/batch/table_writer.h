// SPDX-License-Identifier: MIT
// The table of results: a header row, then one row per series.
//
//   tsv    (default) cells separated by tabs, rows ended by LF; in the file
//          name and the status a backslash, tab, LF, CR and the other control
//          characters are written as \\, \t, \n, \r and \xHH, so every row
//          stays one line.
//   csv    RFC 4180: cells separated by commas, rows ended by CR LF; a cell
//          holding a comma, a double quote, CR or LF is quoted, its double
//          quotes doubled.
//   jsonl  one JSON object per series and line, no header; the keys are the
//          column names; the cells of a failed row are null. Text is escaped
//          as JSON requires; a byte that is not part of valid UTF-8 is written
//          as the escape \udcXX of its value XX, as Python's surrogateescape
//          reads file names, so os.fsencode() gives the name's bytes back.
//
// Numbers are written as the shortest decimal text that reads back to the
// same single-precision value ("0.5023122", "6.863067e-06"), not with the
// report's seven digits. A failed row leaves its number cells empty.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "batch/batch_options.h"
#include "batch/series_row.h"
#include "common/table_escapes.h"
#include "engine/engine.h"

namespace kav::batch {

// The column names, in order: the file, the status, the result columns
// (engine::RESULT_COLUMNS) and the warnings.
inline constexpr std::array<std::string_view, engine::RESULT_COLUMN_COUNT + 3> COLUMN_NAMES = [] {
  std::array<std::string_view, engine::RESULT_COLUMN_COUNT + 3> names{};
  names[0] = "file";
  names[1] = "status";
  for (std::size_t i = 0; i < engine::RESULT_COLUMN_COUNT; ++i)
    names[i + 2] = engine::RESULT_COLUMNS[i].column;
  names.back() = "warnings";
  return names;
}();
// With --bootstrap, after them.
inline constexpr std::string_view BOOTSTRAP_COLUMN_NAMES[] = {"sigma_opt", "sigma_sym"};

// The status cell: "ok", or the failure's code and message as kav's block
// shows them ("1032 File not found error in file a.dat"), the message alone
// for a failure whose block has no code.
void append_status(const SeriesRow& row, std::string& out);

// The shortest decimal text of a float, and the formats' escapes
// (common/table_escapes.h, which kav-dips' table shares).
using kav::append_csv_text;
using kav::append_json_string;
using kav::append_shortest;
using kav::append_tsv_text;

class TableWriter {
 public:
  explicit TableWriter(TableFormat format, bool with_bootstrap = false)
      : format_(format), with_bootstrap_(with_bootstrap) {}

  // The header row (nothing for jsonl).
  void write_header(std::string& out) const;
  void write_row(std::string_view file, const SeriesRow& row, std::string& out);

 private:
  void append_text_cell(std::string_view text, std::string& out) const;
  void append_separator(std::string& out) const;
  void append_row_end(std::string& out) const;

  TableFormat format_;
  bool with_bootstrap_;
  std::string status_;  // the status text of the row being written
};

}  // namespace kav::batch
