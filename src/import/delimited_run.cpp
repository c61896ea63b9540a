// SPDX-License-Identifier: MIT
// The numeric run of a delimited table: the first run of three rows (or all
// rows left, when fewer remain) with the same count of cells and a number or
// a time stamp in the same two columns, under the delimiter given or the
// first of tab, semicolon, comma and blanks that shows one. Where none does
// (a table of one or two rows, or a fault in every third row), the first
// line with two numbers; with --skip or --header-line, that line at once.
// Where there is no such line, the refusal names the likeliest cause.
#include <memory>

#include "import/number_cause.h"
#include "import/table_layout.h"

namespace kav::import::detail {

namespace {

constexpr Delimiter CANDIDATES[] = {Delimiter::tab, Delimiter::semicolon, Delimiter::comma,
                                    Delimiter::blanks};

// Whether `text` shows its delimiter (under blanks a blank or a tab): a
// line without it splits into one cell at most, so it holds no two
// numbers, and passing it by unsplit leaves the search as it was. A comma
// table's lines are all tried under tab and semicolon first: unsplit, that
// costs a search for one character instead of reading each line's one cell
// as a number, a time stamp and grouped digits.
bool shows_delimiter(std::string_view text, Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::tab:
      return text.find('\t') != std::string_view::npos;
    case Delimiter::semicolon:
      return text.find(';') != std::string_view::npos;
    case Delimiter::comma:
      return text.find(',') != std::string_view::npos;
    case Delimiter::blanks:
      return text.find_first_of(" \t") != std::string_view::npos;
  }
  return true;
}

// Whether the two significant lines after `line` have `count` cells and
// numbers in the columns `first` and `second`.
bool starts_a_run(const TableLines& lines, int line, Delimiter delimiter, int count, int first, int second,
                  LineCells& probe) {
  int next = line;
  for (int k = 0; k < 2; ++k) {
    next = lines.next_significant(next, false);
    const bool row = next > 0 && probe.split(lines.line(next), delimiter) == LineCells::Status::split &&
                     probe.count() == count && is_numeric_cell(probe[first - 1].text, delimiter) &&
                     is_numeric_cell(probe[second - 1].text, delimiter);
    if (!row) return false;
  }
  return true;
}

// Where no table was found: the first line with digits, and in it the first
// cell with digits that is not read as a number, with the likeliest cause.
ImportProblem no_table_problem(const TableLines& lines, const ImportOptions& options, int search_after,
                               LineCells& cells) {
  std::string message = "no data rows: no run of lines holds two numbers in the same columns";
  if (lines.text().has_utf16_nuls()) {
    return ImportProblem{0, 0,
                         message +
                             " (the file holds NUL bytes: UTF-16 without a byte-order mark? Save it "
                             "as UTF-8, or as UTF-16 with a byte-order mark)"};
  }
  for (int line = lines.next_significant(search_after, false); line > 0;
       line = lines.next_significant(line, false)) {
    const std::string_view text = lines.line(line);
    if (!has_digit(text)) continue;
    // Under the delimiter given, or the one that divides the line most.
    Delimiter delimiter = options.delimiter.value_or(Delimiter::blanks);
    if (!options.delimiter) {
      int most = 0;
      // On a tie the comma comes last: "1 2,5" rather holds a decimal comma.
      for (const Delimiter candidate :
           {Delimiter::tab, Delimiter::semicolon, Delimiter::blanks, Delimiter::comma}) {
        if (cells.split(text, candidate) == LineCells::Status::split && cells.count() > most) {
          most = cells.count();
          delimiter = candidate;
        }
      }
    }
    if (cells.split(text, delimiter) != LineCells::Status::split) break;
    for (int i = 0; i < cells.count(); ++i) {
      const std::string_view cell = cells[i].text;
      if (!has_digit(cell) || is_numeric_cell(cell, delimiter)) continue;
      const std::string cause = likely_cause(cell, allows_decimal_comma(delimiter));
      return ImportProblem{line, cells[i].column,
                           message + "; the first line with digits has " + quoted(cell) + ", not a number" +
                               (cause.empty() ? "" : ": " + cause)};
    }
    return ImportProblem{line, 1,
                         message +
                             "; the first line with digits is this one, and at most one of its "
                             "cells is a number" +
                             (options.delimiter ? "" : " (--delimiter names the delimiter)")};
  }
  return ImportProblem{0, 0, message};
}

}  // namespace

std::optional<ImportProblem> find_numeric_run(TableLines& lines, const ImportOptions& options,
                                              TableLayout& layout, ImportedSeries& series) {
  const auto cells = std::make_unique<LineCells>();
  const auto probe = std::make_unique<LineCells>();
  const bool by_run = options.skip_lines < 0 && options.header_line < 0;
  for (int pass = by_run ? 0 : 1; pass < 2; ++pass) {
    for (const Delimiter candidate : CANDIDATES) {
      if (options.delimiter && *options.delimiter != candidate) continue;
      // Where the whole text lacks the delimiter, so does every line: its walk would find nothing.
      if (!shows_delimiter(lines.text().all(), candidate)) continue;
      for (int line = lines.next_significant(layout.search_after, false); line > 0;
           line = lines.next_significant(line, false)) {
        int first = 0, second = 0;
        if (!shows_delimiter(lines.line(line), candidate)) continue;
        if (numeric_columns(lines.line(line), candidate, *cells, &first, &second) < 2) continue;
        if (pass == 0 && !starts_a_run(lines, line, candidate, cells->count(), first, second, *probe))
          continue;
        series.delimiter = candidate;
        lines.set_delimiter(candidate);
        layout.start = line;
        layout.rows_from = line;
        layout.cell_count = cells->count();
        return std::nullopt;
      }
    }
  }
  return no_table_problem(lines, options, layout.search_after, *cells);
}

}  // namespace kav::import::detail
