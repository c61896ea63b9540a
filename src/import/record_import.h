// SPDX-License-Identifier: MIT
// A whole long record read as kav-import reads a table (table_import.h: the
// same layout, columns, time stamps and refusals), with every row kept
// instead of the at most MAX_POINTS that a series holds, and the series text
// that kav-import writes for a run of those rows.
//
// A program that times many dips (kav-dips) cuts windows out of the record
// and hands each one to kav: window_series_text gives the bytes that
// `kav-import --range T1:T2 [--every K]` writes for the rows of the window
// (T1 and T2 the window's first and last t), so each window is analysed as
// kav analyses that file.
//
// Example: rows t = 100, 101, ..., 199 with --time-offset auto and the
// window of rows 10 to 19 give "0 x10\r\n1 x11\r\n...", offset "110".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/table_import.h"

namespace kav::import {

struct RecordRow {
  int line = 0;          // the table line
  long double t = 0.0L;  // as the table writes it (time stamps: the time since the first)
  float x = 0.0f;        // as kav reads it
  std::uint32_t t_at = 0, x_at = 0;
  std::uint16_t t_length = 0, x_length = 0;
};

struct ImportedRecord {
  std::vector<RecordRow> rows;  // in table order
  std::string texts;            // the rows' t and x as kav-import writes them (before an offset)
  std::int32_t table_rows = 0;  // rows in the table, dropped ones included
  std::int32_t dropped = 0;
  bool time_stamps = false;
  TimeUnit time_unit = TimeUnit::seconds;
  std::string time_origin;  // the first stamp, as written
  std::string t_name, x_name, t_unit, x_unit;

  std::string_view t_text(std::size_t row) const { return text(rows[row].t_at, rows[row].t_length); }
  std::string_view x_text(std::size_t row) const { return text(rows[row].x_at, rows[row].x_length); }

 private:
  std::string_view text(std::uint32_t at, std::uint16_t length) const {
    return std::string_view(texts).substr(at, length);
  }
};

// Reads every row of the table. The options' row selections (--range,
// --every, --first, --around-minimum, --trim-to-dip, --detrend) are not
// applied; the layout, column, time-stamp and --drop-missing options are.
// Returns the problem that refuses the table (line -1: a read error, errno
// set), as import_table does.
std::optional<ImportProblem> import_record(int fd, const ImportOptions& options, ImportedRecord& record);

// The series of rows first..last (table order, first <= last), every
// `every`-th of them from the first, under the options' --time-offset: the
// bytes kav-import writes for --range T1:T2 --every K. offset is what was
// subtracted from t, as written ("" for none).
struct WindowSeries {
  std::string text;
  std::string offset;
  std::int32_t pairs = 0;
  std::optional<ImportProblem> problem;  // a t that the offset leaves unreadable
};
void window_series_text(const ImportedRecord& record, std::size_t first, std::size_t last, std::size_t every,
                        const ImportOptions& options, WindowSeries& window);

}  // namespace kav::import
