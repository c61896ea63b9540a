// SPDX-License-Identifier: MIT
// The reader behind import_table (see table_import.h for the rules it
// follows): its lines and cells (table_reader.cpp), where the table starts
// and which columns it takes (table_layout.cpp), and its rows, read,
// windowed and offset (table_rows.cpp). Private to the conversion.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ascii_text.h"
#include "import/imported_series.h"
#include "import/iso_time.h"
#include "import/json_line.h"

namespace kav::import::detail {

inline constexpr std::int32_t ROW_CAPACITY = 1000000;

inline bool allows_decimal_comma(Delimiter delimiter) {
  return delimiter == Delimiter::semicolon || delimiter == Delimiter::tab;
}

inline std::size_t first_non_blank(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i;
}

inline bool is_blank_line(std::string_view line) {
  return first_non_blank(line) == line.size();
}

inline bool is_comment_mark(char c) {
  return c == '#' || c == '%' || c == ';' || c == '!';
}

inline bool has_digit(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

inline bool is_index_name(std::string_view name) {
  static constexpr std::string_view NAMES[] = {"",  "index", "idx", "#",          "no",     "no.",   "nr",
                                               "n", "i",     "row", "unnamed: 0", "sample", "point", "id"};
  return std::any_of(std::begin(NAMES), std::end(NAMES),
                     [name](std::string_view known) { return equal_ignoring_case(name, known); });
}

std::string quoted(std::string_view text);  // "abc", at most 40 characters shown
std::string plural(long count, std::string_view one, std::string_view many);
// The message for a cell of a chosen column that is not a usable number.
std::string cell_message(const TableNumber& number, std::string_view cell, int column_number,
                         Delimiter delimiter);
// Seconds (or the unit) between two stamps as decimal text: exact for
// seconds, 17 significant digits otherwise.
std::string time_text(const TimeSpan& span, TimeUnit unit);

struct RowCells {
  Cell t, x;
  bool t_missing = false, x_missing = false;  // no key (JSON) or null
};

// A row as stored for the selection: its line, its values as kav reads
// them, and the texts written (an arena holds them).
struct StoredRow {
  int line = 0;
  float t = 0.0f, x = 0.0f;
  long double t_exact = 0.0L;
  std::uint32_t t_text = 0, x_text = 0, t_cell = 0;
  std::uint16_t t_length = 0, x_length = 0, t_cell_length = 0;
};

class TableReader {
 public:
  TableReader(const TableText& text, const ImportOptions& options, ImportedSeries& series)
      : text_(text), options_(options), series_(series) {}

  std::optional<ImportProblem> run();

 private:
  bool is_comment(int line) const;
  bool is_data_comment(int line) const;
  // The next line after `line` that is neither blank nor a comment, or 0.
  int next_significant(int line, bool in_data) const;
  // Columns holding a number or a time stamp in the line, under the delimiter.
  int numeric_columns(std::string_view line, Delimiter delimiter, LineCells& cells, int* first,
                      int* second) const;
  bool is_numeric_cell(std::string_view cell, Delimiter delimiter) const;
  std::optional<ImportProblem> find_table();
  std::optional<ImportProblem> no_table_problem() const;
  std::optional<ImportProblem> read_header();
  std::optional<ImportProblem> choose_columns();
  std::optional<ImportProblem> resolve_column(const ColumnName& choice, int& column, std::string& name);
  bool counts_as_index(int column);
  // A names line with one cell fewer than the rows names the columns from
  // the second on (R's write.table leaves the row names' column unnamed).
  int name_shift() const;
  // The name of a column (from 1) in the names line, or "".
  std::string_view name_of(int column) const;
  std::optional<ImportProblem> read_rows();
  std::optional<ImportProblem> before_run(int line, std::optional<ImportProblem> problem) const;
  std::optional<ImportProblem> row_cells(int line, RowCells& cells, bool& trailer);
  std::optional<ImportProblem> store_row(int line, const RowCells& cells);
  std::optional<ImportProblem> read_json_header();
  std::optional<ImportProblem> take_rows();

  std::uint32_t keep(std::string_view text) {
    const auto at = static_cast<std::uint32_t>(arena_.size());
    arena_.append(text);
    return at;
  }
  std::string_view kept(std::uint32_t at, std::uint16_t length) const {
    return std::string_view(arena_).substr(at, length);
  }

  const TableText& text_;
  const ImportOptions& options_;
  ImportedSeries& series_;
  std::unique_ptr<LineCells> cells_ = std::make_unique<LineCells>();
  std::unique_ptr<LineCells> header_cells_ = std::make_unique<LineCells>();
  std::unique_ptr<LineCells> units_cells_ = std::make_unique<LineCells>();
  JsonLine json_;
  std::vector<std::string> json_keys_;
  int search_after_ = 0;  // lines up to this one are skipped unread
  int start_ = 0;         // the first row's line
  int rows_from_ = 0;     // where rows are read: the first row, or a line before it with a fault
  int cell_count_ = 0;    // cells of the first row
  bool first_row_is_header_ = false;
  bool t_is_time_ = false;
  std::optional<TimeStamp> origin_;
  std::vector<StoredRow> rows_;
  std::string arena_;
  std::int32_t rows_counted_only_ = 0;
  int trailer_from_ = 0;  // the first line of a trailer, once found
};

}  // namespace kav::import::detail
