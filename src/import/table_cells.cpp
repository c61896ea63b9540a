// SPDX-License-Identifier: MIT
#include "import/table_cells.h"

namespace kav::import {

std::string_view delimiter_name(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::comma:
      return "comma";
    case Delimiter::semicolon:
      return "semicolon";
    case Delimiter::tab:
      return "tab";
    case Delimiter::blanks:
      return "blanks";
  }
  return "blanks";
}

namespace {

char delimiter_character(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::comma:
      return ',';
    case Delimiter::semicolon:
      return ';';
    case Delimiter::tab:
      return '\t';
    case Delimiter::blanks:
      return ' ';
  }
  return ' ';
}

bool is_blank(char c, Delimiter delimiter) {
  // A tab that delimits must not be skipped as a blank, or the empty cells between tabs would
  // vanish.
  return c == ' ' || (c == '\t' && delimiter != Delimiter::tab);
}

}  // namespace

LineCells::Status LineCells::split(std::string_view line, Delimiter delimiter) {
  count_ = 0;
  end_column_ = static_cast<int>(line.size()) + 1;
  const char separator = delimiter_character(delimiter);
  const bool by_blanks = delimiter == Delimiter::blanks;
  std::size_t quoted_used = 0;
  std::size_t i = 0;
  for (;;) {
    // The blanks before a cell.
    while (i < line.size() && is_blank(line[i], delimiter)) ++i;
    // With blanks, the end of the line here means trailing blanks or an empty line, and no cell is
    // made. With the other delimiters an empty last cell follows.
    if (by_blanks && i == line.size()) return Status::split;
    if (count_ == CELL_CAPACITY) {
      problem_column_ = static_cast<int>(i) + 1;
      return Status::too_many_cells;
    }
    Cell& cell = cells_[count_++];
    // Clears what an earlier line left in this slot, the quoted flag above all.
    cell = Cell{};
    cell.column = static_cast<int>(i) + 1;
    if (i < line.size() && line[i] == '"') {
      // A quoted cell: its text, with "" as one quote, goes to quoted_text_.
      cell.quoted = true;
      const std::size_t start = quoted_used;
      std::size_t j = i + 1;
      for (;;) {
        if (j == line.size()) {
          problem_column_ = cell.column;
          return Status::open_quote;
        }
        if (line[j] == '"') {
          // A doubled quote adds one quote and the cell goes on: "a""b" gives a"b.
          if (j + 1 < line.size() && line[j + 1] == '"') {
            quoted_text_[quoted_used++] = '"';
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        quoted_text_[quoted_used++] = line[j++];
      }
      // Whatever follows the closing quote up to the delimiter stays with
      // the cell, blanks around it aside.
      std::size_t end = j;
      while (end < line.size() && line[end] != separator && !(by_blanks && line[end] == '\t')) ++end;
      std::size_t last = end;
      while (last > j && is_blank(line[last - 1], delimiter)) --last;
      // Text after the closing quote is joined on with the blanks before it: with a comma as
      // delimiter, "a" b gives a b.
      for (std::size_t k = j; k < last; ++k) quoted_text_[quoted_used++] = line[k];
      cell.text = std::string_view(quoted_text_ + start, quoted_used - start);
      i = end;
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != separator && !(by_blanks && line[end] == '\t')) ++end;
      std::size_t last = end;
      while (last > i && is_blank(line[last - 1], delimiter)) --last;
      cell.text = line.substr(i, last - i);
      i = end;
    }
    // "1,2" ends here after two cells; "1,2," steps over its last comma and goes round once more
    // for the empty third.
    if (i == line.size()) return Status::split;
    ++i;  // the delimiter
  }
}

}  // namespace kav::import
