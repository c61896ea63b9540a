// SPDX-License-Identifier: MIT
// A text table turned into the pairs of a series file.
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
// row's stamp, or minutes, hours or days with --time-unit.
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
// a value there (an empty cell, NaN, NA, null) is refused, or dropped and
// counted with --drop-missing.
//
// Long records: --range T1:T2 keeps the rows whose t lies in [T1, T2],
// --every K every K-th row of those, --detrend x minus a line fitted to the
// rows beside the dip, --trim-to-dip the rows of the dip, and
// then --first N the first N or --around-minimum N the N rows centred on the
// lowest x after a running median of five rows. More than 512 rows are
// refused.
//
// Example: "# run 7\nt;x\n1;2,5\n2;1,5\n" gives the pairs ("1", "2.5") and
// ("2", "1.5"), delimiter semicolon, columns 1 and 2 named t and x, one
// comment and one header line skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/capacity.h"
#include "import/table_cells.h"
#include "import/table_number.h"
#include "import/table_text.h"

namespace kav::import {

// The --columns choice: each of T and X by number (from 1) or by header name.
struct ColumnName {
  int number = 0;    // > 0 when given by number
  std::string name;  // otherwise
};

enum class TimeUnit { seconds, minutes, hours, days };

// "s", "min", "h", "d".
std::string_view time_unit_name(TimeUnit unit);

struct ImportOptions {
  std::optional<Delimiter> delimiter;
  std::optional<ColumnName> t_column, x_column;
  std::int32_t first_rows = 0;       // > 0: take only this many rows (at most MAX_POINTS)
  std::int32_t around_minimum = 0;   // > 0: this many rows around the lowest x (at most MAX_POINTS)
  std::optional<float> trim_margin;  // --trim-to-dip[=MARGIN]: the rows of the dip, widened by MARGIN
                                     // times its width on each side (kav/assessment.h's rule)
  bool detrend = false;              // --detrend: x minus a line fitted to the rows beside the dip,
                                     // after --range and --every, before --trim-to-dip
  std::int32_t every = 0;            // > 0: every this many-th row
  std::optional<std::string> range_low, range_high;  // --range T1:T2, as written
  int skip_lines = -1;                               // >= 0: --skip N
  int header_line = -1;                              // >= 0: --header-line N, 0 for none
  TimeUnit time_unit = TimeUnit::seconds;
  bool drop_missing = false;
  enum class Offset { none, automatic, value };
  Offset time_offset = Offset::none;
  std::string time_offset_value;  // Offset::value: the number as written
};

// Where and why the table cannot be converted. line 0: the table as a whole.
struct ImportProblem {
  int line = 0;
  int column = 0;
  std::string message;
};

struct ImportedSeries {
  TableNumber t[MAX_POINTS];
  TableNumber x[MAX_POINTS];
  int line[MAX_POINTS] = {};         // the table line of each pair
  std::vector<std::string> t_cells;  // each pair's t cell as the table writes it
  std::int32_t count = 0;            // pairs taken, 0 < count <= MAX_POINTS

  std::int32_t rows = 0;     // rows in the table, taken or not
  std::int32_t dropped = 0;  // rows dropped for a missing value
  std::string selection;     // how rows were chosen, when not all were: "every 4th row"
  int skipped_lines = 0;     // lines skipped by --skip or before --header-line
  std::string skipped_by;    // "--skip 2", "--header-line 3"
  int header_lines = 0;      // names, units and metadata lines together
  int metadata_lines = 0;
  int comment_lines = 0;
  int trailer_lines = 0;
  int names_line = 0, units_line = 0;  // 0: none
  int first_row_line = 0;
  bool numeric_header = false;  // the names line holds column numbers
  TextEncoding encoding = TextEncoding::utf8;
  bool gzip = false;  // the file was gzip-compressed
  bool json_lines = false;
  bool json_array = false;  // the JSON lines were the objects of an array
  Delimiter delimiter = Delimiter::blanks;
  int t_column = 0, x_column = 0;  // from 1
  std::string t_name, x_name;      // their names in the names line, if any
  std::string t_unit, x_unit;      // their units, if a units line gives them
  int index_column = 0;            // an index column skipped, 0: none
  int passed_column = 0;           // a column before t with digits in it, passed over; 0: none
  std::string passed_cell;         // its cell in the first row
  std::string reason;              // why these columns: "the first two columns of numbers"

  bool time_stamps = false;  // t was a column of time stamps
  TimeUnit time_unit = TimeUnit::seconds;
  std::string time_origin;  // the first stamp, as written
  int time_origin_line = 0;
  std::string time_offset;  // subtracted from every t, as written; empty: none
};

// Reads the whole table. Returns the problem that refuses it, if any; series
// holds the pairs otherwise. A read error is the caller's to report (errno
// is set): it is returned with line -1.
std::optional<ImportProblem> import_table(int fd, const ImportOptions& options, ImportedSeries& series);

// The first pair of equal t values (as the table writes them, exactly), if
// any: the lines of both and how many t values occur more than once.
struct DuplicateTimes {
  int count = 0;  // distinct t values that occur more than once
  int first_line = 0, second_line = 0;
  std::string_view text;  // the t of the first such pair, as written
};
DuplicateTimes find_duplicate_times(const ImportedSeries& series);

}  // namespace kav::import
