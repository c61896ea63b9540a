// SPDX-License-Identifier: MIT
// The header of a delimited table, the lines between what is skipped and the
// first row: a first line of column numbers (as pandas writes a table
// without names); rows with a fault just above the run, which are rows, not
// header; the names line (given by --header-line, or the last header line
// shaped like the rows) and a units line under it; every other line is
// metadata.
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "import/ascii_text.h"
#include "import/table_layout.h"

namespace kav::import::detail {

namespace {

// The first row's first two columns of numbers, from 1.
struct RunColumns {
  int first = 0, second = 0;
};

// A first line of column numbers, 0, 1, 2 ...: the header, and the rows
// start after it. True when the table has one.
bool column_numbers_header(const TableLines& lines, const ImportOptions& options, TableLayout& layout,
                           ImportedSeries& series, std::optional<ImportProblem>& problem) {
  if (options.header_line >= 0 || options.skip_lines >= 0 ||
      lines.next_significant(0, false) != layout.start || layout.cell_count < 2) {
    return false;
  }
  const auto cells = std::make_unique<LineCells>();
  cells->split(lines.line(layout.start), series.delimiter);
  bool numbers = true;
  for (int i = 0; i < cells->count() && numbers; ++i) numbers = (*cells)[i].text == std::to_string(i);
  const int next = lines.next_significant(layout.start, true);
  if (!numbers || next == 0) return false;
  series.numeric_header = true;
  series.names_line = layout.start;
  layout.start = next;
  layout.rows_from = next;
  numeric_columns(lines.line(layout.start), series.delimiter, *cells, nullptr, nullptr);
  if (cells->count() != layout.cell_count) {
    problem =
        ImportProblem{layout.start, 1,
                      "this row has " + plural(cells->count(), "cell", "cells") +
                          ", the header of column "
                          "numbers (line " +
                          std::to_string(series.names_line) + ") has " + std::to_string(layout.cell_count)};
  }
  return true;
}

// The significant lines between what is skipped and the first row; the
// comments among them are counted.
std::vector<int> header_lines(const TableLines& lines, const TableLayout& layout, ImportedSeries& series) {
  std::vector<int> header;
  for (int line = lines.next_significant(layout.search_after, false); line > 0 && line < layout.start;
       line = lines.next_significant(line, false)) {
    header.push_back(line);
  }
  for (int line = layout.search_after + 1; line < layout.start; ++line) {
    if (!is_blank_line(lines.line(line)) && lines.is_comment(line)) ++series.comment_lines;
  }
  return header;
}

// Whether the cell is a key of metadata: a word, not a number or a time
// stamp ("Sample Rate", "Firmware Version").
bool is_key_cell(std::string_view cell, Delimiter delimiter) {
  return !cell.empty() && is_ascii_letter(cell.front()) && !is_numeric_cell(cell, delimiter);
}

// The last header line that names the columns as the rows hold them: as
// many cells as a row (or one more or fewer), a word and no number where a
// row has t or x; 0 where there is none.
int names_line_above_rows(const TableLines& lines, const RunColumns& run, const TableLayout& layout,
                          Delimiter delimiter, const std::vector<int>& header) {
  const auto cells = std::make_unique<LineCells>();
  for (auto line = header.rbegin(); line != header.rend(); ++line) {
    if (cells->split(lines.line(*line), delimiter) != LineCells::Status::split) continue;
    if (cells->count() < layout.cell_count - 1 || cells->count() > layout.cell_count + 1 ||
        cells->count() < run.second) {
      continue;
    }
    const std::string_view t = (*cells)[run.first - 1].text, x = (*cells)[run.second - 1].text;
    if (!is_numeric_cell(t, delimiter) && !is_numeric_cell(x, delimiter) &&
        (is_key_cell(t, delimiter) || is_key_cell(x, delimiter))) {
      return *line;
    }
  }
  return 0;
}

// A line before the first row with a number where a row has t or x is a
// row with a fault in it (a typing error, a stray delimiter), not a header
// line: it must not vanish, so the rows are read from there and its fault
// is shown (or, for NaN or NA in both, the row dropped). A quote left open (a
// cell that goes on over the next line, as some spreadsheets write a note) is
// such a fault: the cells before it are whole, and a number among them where
// a row has t or x makes it a row.
// Above a names line, a line whose first cell is a word is metadata of
// keys and values ("Sample Rate,1.0E+03"): the names line stands between
// it and the rows, so it cannot be one of them.
void rows_with_a_fault(const TableLines& lines, const RunColumns& run, TableLayout& layout,
                       Delimiter delimiter, std::vector<int>& header) {
  const auto cells = std::make_unique<LineCells>();
  const int names = names_line_above_rows(lines, run, layout, delimiter, header);
  for (const int line : header) {
    const LineCells::Status status = cells->split(lines.line(line), delimiter);
    if (line < names && status != LineCells::Status::too_many_cells && cells->count() > 0 &&
        is_key_cell((*cells)[0].text, delimiter)) {
      continue;
    }
    if (status == LineCells::Status::too_many_cells) continue;
    const int whole_cells = cells->count() - (status == LineCells::Status::open_quote ? 1 : 0);
    if (whole_cells < run.first) continue;
    // A row of NaN or NA there, as a sensor writes before its first reading.
    const auto missing_word = [&](int column) {
      return whole_cells >= column && !(*cells)[column - 1].text.empty() &&
             is_missing_cell((*cells)[column - 1]);
    };
    if (is_numeric_cell((*cells)[run.first - 1].text, delimiter) ||
        (whole_cells >= run.second && is_numeric_cell((*cells)[run.second - 1].text, delimiter)) ||
        (missing_word(run.first) && missing_word(run.second))) {
      layout.rows_from = line;
      while (!header.empty() && header.back() >= line) header.pop_back();
      return;
    }
  }
}

// A unit as instruments and loggers write one: a base unit with an SI
// prefix or not ("s", "ms", "kPa", "MHz"), or a word for one.
bool is_unit_word(std::string_view word) {
  static constexpr std::string_view BASES[] = {"s", "m", "g", "v",   "a",  "hz", "w",  "pa",
                                               "l", "j", "n", "ohm", "db", "wh", "bar"};
  static constexpr std::string_view WORDS[] = {
      "min",  "h",     "d",    "sec", "second", "seconds", "volt",    "volts", "ampere",
      "degc", "deg c", "degf", "deg", "c",      "f",       "k",       "%",     "counts",
      "au",   "a.u.",  "lux",  "ppm", "rpm",    "dbm",     "sequence"};
  const auto known = [word](std::string_view unit) { return equal_ignoring_case(word, unit); };
  if (std::any_of(std::begin(WORDS), std::end(WORDS), known)) return true;
  // An SI prefix, case as written (m milli, M mega), then a base unit.
  std::string_view base = word;
  if (base.size() >= 2 && std::string_view("pnumckMGT").find(base.front()) != std::string_view::npos)
    base.remove_prefix(1);
  else if (base.substr(0, 2) == "\xC2\xB5" || base.substr(0, 1) == "\xB5")
    base.remove_prefix(base.front() == '\xC2' ? 2 : 1);
  return std::any_of(std::begin(BASES), std::end(BASES),
                     [base](std::string_view unit) { return equal_ignoring_case(base, unit); }) ||
         std::any_of(std::begin(BASES), std::end(BASES),
                     [word](std::string_view unit) { return equal_ignoring_case(word, unit); });
}

// A cell of a units line: empty, bracketed ("(s)", "[hPa]"), or units
// joined by / * ^ with powers ("m/s^2", "L/min", "%RH"), a degree sign
// allowed before one ("\xC2\xB0C", in UTF-8 or Windows-1252).
bool is_unit_cell(std::string_view cell) {
  if (cell.empty() || cell.front() == '(' || cell.front() == '[' || cell.front() == '%') return true;
  for (const std::string_view sign : {"\xC2\xB0", "\xB0"}) {
    if (cell.substr(0, sign.size()) == sign) {
      cell.remove_prefix(sign.size());
      break;
    }
  }
  std::size_t at = 0;
  while (at <= cell.size()) {
    const std::size_t end = std::min(cell.find_first_of("/*^", at), cell.size());
    const std::string_view word = cell.substr(at, end - at);
    const bool power = !word.empty() &&
                       std::all_of(word.begin(), word.end(), [](char c) { return is_digit(c) || c == '-'; });
    if (!power && !is_unit_word(word)) return false;
    at = end + 1;
  }
  return true;
}

// The names line, given or the last header line shaped like the rows (as
// many cells, or one more or fewer) with no number where the rows have t or
// x, and a units line: under names given, the line right under them,
// shaped like the rows, where it is the only line above the rows or its
// cells of t and x are units; else, among the last (at most three) such
// lines, the first whose cells of t and x are units, the line above it
// naming the columns. A line of comments under the units is metadata.
std::optional<ImportProblem> names_and_units(const TableLines& lines, const ImportOptions& options,
                                             const RunColumns& run, const TableLayout& layout,
                                             const std::vector<int>& header, ImportedSeries& series) {
  const auto cells = std::make_unique<LineCells>();
  const auto shaped_like_rows = [&](int line) {
    return cells->split(lines.line(line), series.delimiter) == LineCells::Status::split &&
           cells->count() >= layout.cell_count - 1 && cells->count() <= layout.cell_count + 1 &&
           cells->count() >= run.second;
  };
  const auto names_first_alone = [&](int line) {
    cells->split(lines.line(line), series.delimiter);
    bool rest_empty = cells->count() >= 2 && !(*cells)[0].text.empty() && !is_unit_cell((*cells)[0].text);
    for (int i = 1; i < cells->count() && rest_empty; ++i)
      rest_empty = (*cells)[i].text.empty() && !(*cells)[i].quoted;
    return rest_empty;
  };
  const auto holds_number = [&]() {
    return is_numeric_cell((*cells)[run.first - 1].text, series.delimiter) ||
           is_numeric_cell((*cells)[run.second - 1].text, series.delimiter);
  };
  if (options.header_line > 0) {
    series.names_line = options.header_line;
    if (cells->split(lines.line(options.header_line), series.delimiter) != LineCells::Status::split) {
      return ImportProblem{options.header_line, cells->problem_column(),
                           "the header line cannot be divided into cells"};
    }
    // Units stand right under the names: the one line above the rows, or
    // the first of more where its cells are units.
    const int under = lines.next_significant(options.header_line, false);
    if (!header.empty() && header.front() == under && shaped_like_rows(under) && !holds_number() &&
        (header.size() == 1 ||
         (is_unit_cell((*cells)[run.first - 1].text) && is_unit_cell((*cells)[run.second - 1].text)))) {
      series.units_line = under;
    }
  } else if (!header.empty() && options.header_line != 0) {
    // The lines of words shaped like the rows just above them, top down: at
    // most names, units and a line of comments, as plotting programs write.
    std::vector<int> words;
    for (auto line = header.rbegin(); line != header.rend() && words.size() < 3; ++line) {
      if (!shaped_like_rows(*line) || holds_number()) break;
      words.insert(words.begin(), *line);
    }
    // pandas writes the name of its index on a line of its own under names
    // in levels (a MultiIndex of columns): "run,," names the first column.
    if (words.size() >= 2 && names_first_alone(words.back())) {
      series.index_names_line = words.back();
      words.pop_back();
    }
    if (words.empty()) return std::nullopt;
    series.names_line = words.back();
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (shaped_like_rows(words[i]) && is_unit_cell((*cells)[run.first - 1].text) &&
          is_unit_cell((*cells)[run.second - 1].text)) {
        series.names_line = words[i - 1];
        series.units_line = words[i];
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImportProblem> read_header(const TableLines& lines, const ImportOptions& options,
                                         TableLayout& layout, ImportedSeries& series) {
  std::optional<ImportProblem> problem;
  const bool numbered = column_numbers_header(lines, options, layout, series, problem);
  if (problem) return problem;
  std::vector<int> header = header_lines(lines, layout, series);
  series.header_lines = static_cast<int>(header.size());
  if (numbered) {
    series.metadata_lines = series.header_lines - 1;
    return std::nullopt;
  }

  RunColumns run;
  const auto cells = std::make_unique<LineCells>();
  numeric_columns(lines.line(layout.start), series.delimiter, *cells, &run.first, &run.second);
  rows_with_a_fault(lines, run, layout, series.delimiter, header);
  series.header_lines = static_cast<int>(header.size());
  if (auto names_problem = names_and_units(lines, options, run, layout, header, series)) return names_problem;

  const int names_in_header = series.names_line > layout.search_after ? 1 : 0;
  series.metadata_lines = series.header_lines - names_in_header - (series.units_line > 0 ? 1 : 0);
  if (series.names_line > 0 && names_in_header == 0) ++series.header_lines;
  return std::nullopt;
}

}  // namespace kav::import::detail
