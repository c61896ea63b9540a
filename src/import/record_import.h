// SPDX-License-Identifier: MIT
// A whole long record read as kav-import reads a table (the same input,
// layout, columns, time stamps and refusals), every row kept instead of the
// at most MAX_POINTS that a series holds; and the series file kav-import
// writes for a run of those rows.
//
// A program that times many dips (kav-dips) cuts windows out of the record
// and hands each one to kav: window_series_text gives the bytes that
// `kav-import --range T1:T2 [--every K]` writes for rows first..last (T1 and
// T2 their t), made by the import's own series stage from those rows, so
// each window is analysed as kav analyses that file.
//
// Example: rows t = 100, 101, ..., 199 with --time-offset auto and the
// window of rows 10 to 19 give "0 x10\r\n1 x11\r\n...", offset "110".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/cell_numbers.h"
#include "import/import_options.h"
#include "import/imported_series.h"

namespace kav::import {

struct ImportedRecord {
  ImportedRecord() : summary_(std::make_unique<ImportedSeries>()) {}

  std::vector<detail::StoredRow> rows;  // in table order
  detail::RowTexts texts;               // the rows' texts, as kav-import writes them (before an offset)

  // What the layout and column stages found (time stamps, names, counts);
  // its pairs are empty.
  ImportedSeries& summary() { return *summary_; }
  const ImportedSeries& summary() const { return *summary_; }

  std::size_t size() const { return rows.size(); }
  long double t(std::size_t row) const { return rows[row].t_exact; }
  float x(std::size_t row) const { return rows[row].x; }
  int line(std::size_t row) const { return rows[row].line; }
  std::string_view t_text(std::size_t row) const { return texts.kept(rows[row].t_text, rows[row].t_length); }

 private:
  std::unique_ptr<ImportedSeries> summary_;
};

// The options with their row selections cleared (--range, --every, --first,
// --around-minimum, --trim-to-dip, --detrend): the layout, column,
// time-stamp, --drop-missing and --time-offset options alone.
ImportOptions layout_options(const ImportOptions& options);

// Reads every row of the table at fd under the layout options of `options`.
// Returns the problem that refuses it, if any (line -1: a read error, errno
// set), as import_table does.
std::optional<ImportProblem> import_record(int fd, const ImportOptions& options, ImportedRecord& record);

// The series of rows first..last (first <= last), every `every`-th of them
// from the first, under the options' --time-offset: the bytes kav-import
// writes for --range T1:T2 --every K. offset is what was subtracted from t,
// as written ("" for none).
struct WindowSeries {
  std::string text;
  std::string offset;
  std::optional<ImportProblem> problem;  // a t that the offset leaves unreadable
  std::vector<detail::StoredRow> rows;   // working room, kept from window to window
  std::unique_ptr<ImportedSeries> series = std::make_unique<ImportedSeries>();
};
void window_series_text(const ImportedRecord& record, std::size_t first, std::size_t last, std::size_t every,
                        const ImportOptions& options, WindowSeries& window);

// value + offset, both numbers as a table writes them, added exactly in
// decimal ("142.25" and "1700000000" give "1700000142.25"); value itself
// where the sum takes more characters than kav reads in one value.
std::string add_decimal(std::string_view value, std::string_view offset);

}  // namespace kav::import
