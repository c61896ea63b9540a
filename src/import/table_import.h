// A text table turned into the pairs of a series file.
//
// Lines: blank lines are skipped everywhere. Before the first data row, a
// line starting with #, %, ; or ! is a comment and any other line is a
// header line; the first data row is the first line that holds two cells
// that are numbers. In the data, lines starting with #, % or ! (and ; where
// the semicolon is not the delimiter) are comments too.
//
// Delimiter: the one given, or the first of tab, semicolon, comma and blanks
// under which the first data row has two numbers. A decimal comma is read
// where the delimiter is a semicolon or a tab.
//
// Columns: the two given (by number from 1, or by the name in the last header
// line), or the first two cells of the first data row that are numbers.
// Every data row must have as many cells as the first, and a number in both
// columns (see TableNumber); other columns may hold anything.
//
// A header line with as many cells as the first data row and a number among
// them is taken for a data row with a fault, not skipped: a typing error in
// the first row of numbers must not make it vanish.
//
// Example: "# run 7\nt;x\n1;2,5\n2;1,5\n" gives the pairs ("1", "2.5") and
// ("2", "1.5"), delimiter semicolon, columns 1 and 2 named t and x, one
// comment and one header line skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/capacity.h"
#include "import/table_cells.h"
#include "import/table_lines.h"
#include "import/table_number.h"

namespace kav::import {

// The --columns choice: each of T and X by number (from 1) or by header name.
struct ColumnName {
  int number = 0;    // > 0 when given by number
  std::string name;  // otherwise
};

struct ImportOptions {
  std::optional<Delimiter> delimiter;
  std::optional<ColumnName> t_column, x_column;
  std::int32_t first_rows = 0;  // > 0: take only this many data rows (at most MAX_POINTS)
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
  int line[MAX_POINTS] = {};  // the table line of each pair
  std::int32_t count = 0;     // pairs taken, 0 < count <= MAX_POINTS

  std::int32_t rows = 0;  // data rows in the table, taken or not
  int header_lines = 0;
  int comment_lines = 0;
  Delimiter delimiter = Delimiter::blanks;
  int t_column = 0, x_column = 0;  // from 1
  std::string t_name, x_name;      // their names in the last header line, if any
};

// Reads the whole table. Returns the problem that refuses it, if any; series
// holds the pairs otherwise. A read error is the caller's to report (lines
// gives read_error and errno is set): it is returned with line -1.
std::optional<ImportProblem> import_table(TableLines& lines, const ImportOptions& options,
                                          ImportedSeries& series);

// The first pair of equal t values (as kav reads them), if any: the lines of
// both and how many t values occur more than once.
struct DuplicateTimes {
  int count = 0;  // distinct t values that occur more than once
  int first_line = 0, second_line = 0;
  std::string_view text;  // the t of the first such pair, as written
};
DuplicateTimes find_duplicate_times(const ImportedSeries& series);

}  // namespace kav::import
