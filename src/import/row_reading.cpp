// SPDX-License-Identifier: MIT
#include "import/row_reading.h"

#include <algorithm>

#include "import/ascii_text.h"
#include "import/decimal_offset.h"
#include "import/number_cause.h"
#include "import/stamp_cells.h"
#include "import/table_number.h"

namespace kav::import::detail {

std::optional<ImportProblem> RowReader::json_cells(int line, RowCells& row) {
  if (!json_.parse(lines_.line(line))) return ImportProblem{line, json_.problem_column, json_.problem};
  Cell* cells[2] = {&row.t, &row.x};
  bool* missing[2] = {&row.t_missing, &row.x_missing};
  const std::string* keys[2] = {&series_.t_name, &series_.x_name};
  for (int k = 0; k < 2; ++k) {
    const JsonMember* member = json_.find(*keys[k]);
    if (member == nullptr || member->kind == JsonMember::Kind::null) {
      *missing[k] = true;
      cells[k]->column = member == nullptr ? 1 : member->column;
      continue;
    }
    cells[k]->text = member->value;
    cells[k]->column = member->column;
    cells[k]->quoted = member->kind != JsonMember::Kind::number;
  }
  return std::nullopt;
}

// Lines after the last row that hold no digit are a trailer: once one is
// found, every line after it is one (so each is looked at once).
bool RowReader::starts_trailer(int line) {
  bool only_words = trailer_from_ > 0 && line > trailer_from_;
  for (int next = line; next > 0 && !only_words; next = lines_.next_significant(next, true)) {
    if (has_digit(lines_.line(next))) break;
    if (lines_.next_significant(next, true) == 0) only_words = true;
  }
  if (only_words && trailer_from_ == 0) trailer_from_ = line;
  return only_words;
}

// A row whose count of cells is not the first row's: an empty cell is the
// likeliest cause (a stray delimiter), and it is shown.
ImportProblem RowReader::cell_count_problem(int line) const {
  const LineCells& cells = *cells_;
  const int cell_count = layout_.cell_count;
  const bool missing = cells.count() < cell_count;
  int column = missing ? cells.end_column() : cells[cell_count].column;
  std::string what = missing ? "missing cell" : "extra cell";
  for (int i = 0; i < cells.count() && series_.delimiter != Delimiter::blanks; ++i) {
    if (!cells[i].text.empty() || cells[i].quoted) continue;
    column = cells[i].column;
    what = "empty cell in column " + std::to_string(i + 1);
    break;
  }
  const int start = layout_.start;
  return ImportProblem{
      line, column,
      what + ": this row has " + plural(cells.count(), "cell", "cells") +
          (line < start ? ", the rows of the table (from line " : ", the first data row (line ") +
          std::to_string(start) + (line < start ? ") have " : ") has ") + std::to_string(cell_count)};
}

std::optional<ImportProblem> RowReader::row_cells(int line, RowCells& row, bool& trailer) {
  trailer = false;
  if (series_.json_lines) return json_cells(line, row);
  switch (cells_->split(lines_.line(line), series_.delimiter)) {
    case LineCells::Status::split:
      break;
    case LineCells::Status::open_quote:
      return ImportProblem{line, cells_->problem_column(), "a quote that is not closed on its line"};
    case LineCells::Status::too_many_cells:
      return ImportProblem{line, cells_->problem_column(),
                           "more than " + std::to_string(LineCells::CELL_CAPACITY) + " cells"};
  }
  if (cells_->count() != layout_.cell_count) {
    if (starts_trailer(line)) {
      trailer = true;
      return std::nullopt;
    }
    return cell_count_problem(line);
  }
  row.x = (*cells_)[series_.x_column - 1];
  if (series_.t_from_samples) {
    // n: the row's number, or the sample number in the t column (which
    // counts 0, 1, 2 ... in every row).
    std::uint32_t n = static_cast<std::uint32_t>(series_.rows);
    int column = 1;
    if (series_.t_column > 0) {
      const Cell& sample = (*cells_)[series_.t_column - 1];
      column = sample.column;
      if (sample.text.empty() || sample.text.size() > 9 ||
          !std::all_of(sample.text.begin(), sample.text.end(), is_digit)) {
        return ImportProblem{line, column, "not a sample number: " + quoted(sample.text)};
      }
      n = static_cast<std::uint32_t>(std::stoul(std::string(sample.text)));
    }
    const std::optional<std::string> t =
        add_multiple_decimal(layout_.sample_start, layout_.sample_increment, n);
    if (!t) return ImportProblem{line, 1, "t of this sample takes more digits than kav reads in one value"};
    sample_t_ = *t;
    row.t = Cell{sample_t_, column, false};
    return std::nullopt;
  }
  row.t = (*cells_)[series_.t_column - 1];
  // A stamp over cells is read as one text; a part missing is t missing.
  for (int k = 1; k < series_.t_span; ++k) {
    const Cell& part = (*cells_)[series_.t_column - 1 + k];
    if (is_missing_value(row.t.text)) return std::nullopt;
    if (!part.quoted && is_missing_value(part.text)) {
      row.t.text = part.text;
      return std::nullopt;
    }
  }
  if (series_.t_span > 1) row.t.text = joined_cells(*cells_, series_.t_column - 1, series_.t_span, joined_t_);
  return std::nullopt;
}

std::optional<ImportProblem> RowReader::store_row(int line, const RowCells& row, CellNumbers& numbers) {
  const bool t_missing = row.t_missing || is_missing_cell(row.t);
  const bool x_missing = row.x_missing || is_missing_cell(row.x);
  if (t_missing || x_missing) {
    if (!options_.keep_missing) {
      count_dropped(line);
      return std::nullopt;
    }
    const Cell& cell = t_missing ? row.t : row.x;
    const int column = t_missing ? series_.t_column : series_.x_column;
    if (series_.json_lines && (t_missing ? row.t_missing : row.x_missing)) {
      return ImportProblem{line, cell.column,
                           "no value for " + quoted(t_missing ? series_.t_name : series_.x_name) +
                               " in this object (" + std::string(KEPT_MISSING) + ")"};
    }
    return ImportProblem{
        line, cell.column,
        cell_message(read_table_number(cell.text, false), cell.text, column, series_.delimiter)};
  }
  dropped_run_ = 0;
  if (static_cast<std::int32_t>(rows_.size()) == ROW_CAPACITY) {
    return ImportProblem{line, 1,
                         "more than " + std::to_string(ROW_CAPACITY) + " rows: --skip or a shorter export"};
  }
  StoredRow stored;
  if (auto problem = numbers.convert(line, row, stored, texts_, series_)) return problem;
  rows_.push_back(stored);
  return std::nullopt;
}

void RowReader::count_dropped(int line) {
  if (series_.dropped++ == 0) series_.first_dropped_line = line;
  if (dropped_run_++ == 0) dropped_run_from_ = line;
  if (dropped_run_ > series_.dropped_run) {
    series_.dropped_run = dropped_run_;
    series_.dropped_run_from = dropped_run_from_;
    series_.dropped_run_to = line;
  }
}

// A fault in a line above the run of rows: a row with a mistake, or a line
// of metadata shaped like one ("Sample rate,1000"); --skip tells them apart.
std::optional<ImportProblem> RowReader::before_run(int line, std::optional<ImportProblem> problem) const {
  // A text where a number was expected may be a key of metadata.
  const int start = layout_.start;
  if (line < start && problem && problem->line == line && problem->message.rfind("not a number", 0) == 0) {
    problem->message += "; if the lines above line " + std::to_string(start) +
                        " are not rows, --header-line N (the line of the names) or --skip N passes over them";
  }
  return problem;
}

std::optional<ImportProblem> RowReader::first_t_kind(StampKind& kind) {
  kind = StampKind::none;
  // The first row with a value in t: a row without one says nothing.
  for (int line = layout_.start; line > 0; line = lines_.next_significant(line, true)) {
    if (line != layout_.start && lines_.is_data_comment(line)) continue;
    RowCells row;
    bool trailer = false;
    if (auto problem = row_cells(line, row, trailer)) {
      if (line == layout_.start) return problem;
      return std::nullopt;  // the rows' reading says it
    }
    if (trailer) return std::nullopt;
    if (row.t_missing || is_missing_cell(row.t)) continue;
    kind = stamp_kind(row.t.text);
    // JSON lines hold ISO stamps only.
    if (series_.json_lines && kind != StampKind::iso) kind = StampKind::none;
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<ImportProblem> RowReader::survey(ColumnReading& reading) {
  ColumnEvidence evidence(reading.t_kind, series_.delimiter, options_.decimal_mark);
  if (!series_.json_lines) {
    RowCells row;
    // The walk among the rows passes by their comments itself.
    for (int line = layout_.rows_from; line > 0; line = lines_.next_significant(line, true)) {
      bool trailer = false;
      // A row that cannot be read is refused when the rows are read.
      if (row_cells(line, row, trailer) || trailer) continue;
      evidence.add(*cells_, line, row.t.text, series_.x_column);
    }
  }
  auto problem = evidence.decide(options_, series_, reading);
  // The refusal points at the cell's column in its line.
  if (problem && problem->line > 0 &&
      cells_->split(lines_.line(problem->line), series_.delimiter) == LineCells::Status::split &&
      problem->column <= cells_->count()) {
    problem->column = (*cells_)[problem->column - 1].column;
  }
  return problem;
}

std::optional<ImportProblem> RowReader::read_rows(const ColumnReading& reading) {
  CellNumbers numbers(options_, reading);
  const bool only_first = options_.first_rows > 0 && !options_.range_low && options_.every == 0;
  const int rows_from = layout_.rows_from;
  RowCells row;
  // The walk among the rows passes by their comments itself.
  for (int line = rows_from; line > 0; line = lines_.next_significant(line, true)) {
    bool trailer = false;
    if (only_first && series_.rows >= options_.first_rows) {
      // Rows beyond what is taken are only counted.
      if (has_digit(lines_.line(line))) {
        ++series_.rows;
        ++rows_counted_only_;
      } else {
        ++series_.trailer_lines;
      }
      continue;
    }
    row = RowCells{};
    if (auto problem = row_cells(line, row, trailer)) return before_run(line, std::move(problem));
    if (trailer) {
      ++series_.trailer_lines;
      continue;
    }
    ++series_.rows;
    if (auto problem = store_row(line, row, numbers)) return before_run(line, std::move(problem));
  }
  // Comments inside the data.
  for (int line = rows_from; line <= lines_.count(); ++line) {
    if (!is_blank_line(lines_.line(line)) && lines_.is_data_comment(line)) ++series_.comment_lines;
  }
  return std::nullopt;
}

}  // namespace kav::import::detail
