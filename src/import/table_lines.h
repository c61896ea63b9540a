// SPDX-License-Identifier: MIT
// The lines of a table as the stages walk them: blank lines are skipped
// everywhere; a line whose first mark is #, %, ; or ! is a comment, except
// in the data where ; is the delimiter (there it starts a row). And the
// tests on a line's text and cells that every stage asks.
//
// Example: with the delimiter semicolon, "; 1;2" is a row; above the rows,
// or with another delimiter, it is a comment.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "import/table_cells.h"
#include "import/table_text.h"
#include "import/thousands_separators.h"

namespace kav::import::detail {

inline bool allows_decimal_comma(Delimiter delimiter) {
  return delimiter == Delimiter::semicolon || delimiter == Delimiter::tab;
}

// Whether t's and x's cells read a decimal comma: as --decimal-mark says,
// else where the delimiter allows one.
inline bool reads_decimal_comma(Delimiter delimiter, std::optional<DecimalMark> given) {
  return given ? *given == DecimalMark::comma : allows_decimal_comma(delimiter);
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

// A number (a decimal comma where the delimiter allows one, digits grouped in
// threes) or a time stamp in one cell (stamp_cells.h: ISO, a date in another
// order with its time, or a time of day).
bool is_numeric_cell(std::string_view cell, Delimiter delimiter);

// An empty cell (quoted or not), or an unquoted NaN, NA, null and the like
// (is_missing_value): a row without its value there.
bool is_missing_cell(const Cell& cell);

// Splits the line into `cells` and counts the cells holding a number or a
// time stamp; the first two of them, from 1, go to `first` and `second`
// where given. 0 when the line cannot be split.
int numeric_columns(std::string_view line, Delimiter delimiter, LineCells& cells, int* first, int* second);

// "abc" in double quotes, at most 40 characters shown.
std::string quoted(std::string_view text);
// "1 line", "2 lines".
std::string plural(long count, std::string_view one, std::string_view many);

class TableLines {
 public:
  explicit TableLines(const TableText& text) : text_(text) {}

  int count() const { return text_.line_count(); }
  std::string_view line(int number) const { return text_.line(number); }
  const TableText& text() const { return text_; }

  // The delimiter of the rows, once the layout has found it: it decides
  // whether a line starting with ; is a row.
  void set_delimiter(Delimiter delimiter) { delimiter_ = delimiter; }

  bool is_comment(int line) const;
  bool is_data_comment(int line) const;
  // The next line after `line` that is neither blank nor a comment (a
  // comment among the rows where `in_data`), or 0.
  int next_significant(int line, bool in_data) const;

 private:
  const TableText& text_;
  Delimiter delimiter_ = Delimiter::blanks;
};

}  // namespace kav::import::detail
