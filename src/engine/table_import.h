// SPDX-License-Identifier: MIT
// The importer as programs use it (kav-import, kav-dips, Python's read_table): a text
// table read into the pairs of a series file with the rules below, what was
// read told in one line and its warnings, the series file written, and a
// series file checked the way kav reads it. Nothing below this header is a
// program's to include.
//
// The file: gzip is decompressed, and an archive, a workbook, a document,
// an image or a binary data format is refused by name (see table_input.h).
//
// Lines: blank lines are skipped everywhere, and lines starting with #, %, ;
// or ! are comments (in the data, a line starting with ; is a row where the
// semicolon is the delimiter).
//
// Where the table starts: at the first run of three rows (or all rows left,
// when fewer remain) with the same count of cells and a number or a time
// stamp in the same two columns. The lines before it are header lines: the
// last of them names the columns when it has as many cells as the rows (one
// more or one fewer: a trailing delimiter), and when the two last both do,
// the upper names the columns and the lower gives their units; a names line
// with one cell fewer than the rows (R's write.table) names the columns from
// the second on. Any earlier
// line is metadata and skipped. --skip N skips N lines and takes the first
// line with two numbers after them as the first row; --header-line N names
// the line of column names (0: none), and the rows start after it.
//
// A first line of column numbers (0,1 or 0,1,2 ..., as pandas writes a table
// without names) is a header, with a warning; --header-line 0 reads it as a
// row.
//
// Delimiter: the one given, or the first of tab, semicolon, comma and blanks
// under which the table starts. A decimal comma is read where the delimiter
// is a semicolon or a tab.
//
// Columns: the two given (by number from 1, or by name in the names line),
// or the first column of numbers or time stamps and the next column of
// numbers after it, both in the first row. A first column of numbers whose
// header cell is empty or names an index (index, idx, #, no, n, i, row,
// sample, point, id, "Unnamed: 0") and whose values count 0, 1, 2, ... or 1, 2, 3, ... row by
// row is an index: it is skipped, and the message says so.
//
// Time stamps (ISO 8601, see read_time_stamp) become seconds since the first
// row's stamp, or minutes, hours or days with --time-unit. A date and its
// time of day side by side (two cells, or two blank-separated tokens, with
// AM or PM in a third) are one stamp (stamp_cells.h), named by --columns as
// DATE+TIME; dates in other orders (3/4/2024 11:00:00 AM, 4.3.2024 11:00)
// are read in the order a day above 12 tells or --date-order gives, and
// refused where neither does; times of day alone count from the first row's,
// a day added at each step back past midnight.
//
// Digits grouped in threes ("1.000", "12.345.678,5", "1,000.5") are read
// under the table's decimal mark, and refused naming both readings where
// nothing tells it (column_evidence.h).
//
// A line after the last row that holds no digit (an instrument's "End of
// data") is a trailer, skipped and counted.
//
// JSON lines: when the first line is an object, each line is one object; the
// keys of the first name the columns, and the first key holding a number or
// a time stamp and the next key holding a number are t and x. A JSON array
// of objects is read the same, object by object, on one line or many.
//
// Every row must have as many cells as the first, and a number in both
// columns (see TableNumber); other columns may hold anything. A row without
// a value there (an empty cell, NaN, NA, null) is dropped and counted
// (refused with --keep-missing), and a table where more than half the rows
// are is refused unless --drop-missing; a column whose first row lacks its
// value is judged by its first value below.
//
// Long records: --range T1:T2 keeps the rows whose t lies in [T1, T2],
// --every K every K-th row of those, --detrend x minus a line fitted to the
// rows beside the dip, --trim-to-dip the rows of the dip, and
// then --first N the first N or --around-minimum N the N rows centred on the
// lowest x after a running median of five rows. More than 512 rows are
// refused, naming --trim-to-dip first.
//
// t as written, or t − OFFSET where single precision would merge distinct t
// or move one by more than 1/1000 of the median step (OFFSET a round number
// near the first t, as --time-offset auto takes it); --time-offset 0 and
// ImportOptions::Offset::none keep t as written.
//
// Example: "# run 7\nt;x\n1;2,5\n2;1,5\n" gives the pairs ("1", "2.5") and
// ("2", "1.5"), delimiter semicolon, columns 1 and 2 named t and x, one
// comment and one header line skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_identity.h"
#include "import/import_options.h"
#include "import/imported_series.h"
#include "import/option_keywords.h"
// A long record kept row by row and the series of a window of it (kav-dips).
#include "import/record_import.h"
// kav-import's options of layout and rows, as one table for the argument
// scanner (kav-dips takes them beside its own).
#include "import/table_options.h"

namespace kav::import {

// Reads the whole table from `fd`. Returns the problem that refuses it, if
// any; series holds the pairs otherwise. A read error is the caller's to
// report (errno is set): it is returned with line -1.
std::optional<ImportProblem> import_table(int fd, const ImportOptions& options, ImportedSeries& series);

// The same for a table already in memory (at most TableText::BYTE_CAPACITY
// bytes are read; a longer one is refused as too large).
std::optional<ImportProblem> import_table_bytes(std::string_view bytes, const ImportOptions& options,
                                                ImportedSeries& series);

// Text as it may be shown on a terminal (see show_name).
std::string shown(std::string_view text);

// "data.csv:7:3: empty cell in column 2: ..."; without a line, "data.csv: ...".
// read_table gives the message in_keyword_form (option_keywords.h) first.
std::string problem_line(std::string_view file, const ImportProblem& problem);

// "data.csv: 600 rows, the first 512 taken, 1 header line skipped, columns 1 (t) and 2 (x),
// the first two columns of numbers → data.dat"
std::string conversion_line(std::string_view table, std::string_view series, const ImportedSeries& imported);

// Warnings, one per line, each ending in a line end; empty when there is
// nothing to say: a header of column numbers, equal t values, t that single
// precision does not keep, so many rows dropped for a missing value that the
// series is not the record, a dip that --every thins to too few rows, and a
// series name that kav cannot take as it is.
std::string conversion_warnings(std::string_view series, const ImportedSeries& imported);

// Whether single precision merges distinct t or moves one by more than
// 1/1000 of the median step (the warning of conversion_warnings).
bool precision_lost(const ImportedSeries& imported);

// What was subtracted from every t (0 when nothing was).
long double time_offset_value(const ImportedSeries& imported);

// Writes the series file `path` whole, or leaves it as it was: empty when
// written, else the failure ("host error (Error Code 28)"). `table` is the
// table's file, which the series may not replace.
std::string write_series_file(const std::string& path, const FileIdentity& table,
                              const ImportedSeries& imported);

// kav-import --check (see series_check.cpp): the first thing that would make
// kav refuse or misread a series file, or the pairs it reads.
struct CheckResult {
  std::optional<ImportProblem> problem;     // line 0: the file as a whole; line -1: a read error
  std::int32_t pairs = 0;                   // the pairs kav reads, when it reads the file
  bool kav_refuses = false;                 // kav's own reader fails on the file
  int failure_class = 0, failure_code = 0;  // its failure, then
};

// fd: the series file, open for reading, at its start. label names it in
// kav's failure texts.
CheckResult check_series(int fd, std::string_view label);

}  // namespace kav::import
