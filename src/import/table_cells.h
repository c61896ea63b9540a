// SPDX-License-Identifier: MIT
// One line of a table divided into its cells.
//
// With a comma, semicolon or tab as the delimiter, every delimiter ends a
// cell, so "1,,3" has three cells, the second empty, and "1,2," three, the
// last empty. With blanks as the delimiter, cells are separated by any run of
// blanks and tabs, and a line has no empty cell. Blanks (and tabs where the
// tab is not the delimiter) around a cell are not part of it. A cell that
// starts with a double quote runs to the next lone double quote: delimiters
// inside it belong to it, and "" stands for one double quote.
//
// Example: with the delimiter ';', the line ` "t (s)" ; x;` gives the cells
// `t (s)` (quoted, column 2), `x` (column 11) and an empty cell (column 13).
#pragma once

#include <cstddef>
#include <string_view>

namespace kav::import {

enum class Delimiter { comma, semicolon, tab, blanks };

// The delimiter's name as the command line and the messages give it.
std::string_view delimiter_name(Delimiter delimiter);

struct Cell {
  std::string_view text;  // without the surrounding blanks and quotes
  int column = 0;         // 1-based byte column where the cell starts in its line
  bool quoted = false;
};

class LineCells {
 public:
  // Cells held for one line; a line with more is refused.
  static constexpr int CELL_CAPACITY = 1024;
  // Characters of the unquoted texts of one line's quoted cells together.
  static constexpr std::size_t QUOTED_TEXT_CAPACITY = 65536;

  enum class Status { split, too_many_cells, open_quote };

  // Splits the line; the cells refer to the line's text (or, for quoted
  // cells, to this object), which must outlive them. On open_quote,
  // problem_column() is where the unterminated quote starts; on
  // too_many_cells, where the first cell beyond the capacity starts.
  Status split(std::string_view line, Delimiter delimiter);

  int count() const { return count_; }
  const Cell& operator[](int index) const { return cells_[index]; }  // 0-based
  int problem_column() const { return problem_column_; }
  // The column just after the line's last character, for a missing cell.
  int end_column() const { return end_column_; }

 private:
  Cell cells_[CELL_CAPACITY];
  int count_ = 0;
  int problem_column_ = 0;
  int end_column_ = 1;
  char quoted_text_[QUOTED_TEXT_CAPACITY] = {};
};

}  // namespace kav::import
