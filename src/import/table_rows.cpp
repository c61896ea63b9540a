// SPDX-License-Identifier: MIT
#include "import/baseline_detrend.h"
#include "import/decimal_offset.h"
#include "import/number_cause.h"
#include "import/precision_check.h"
#include "import/row_selection.h"
#include "import/table_reader.h"

namespace kav::import::detail {

std::optional<ImportProblem> TableReader::row_cells(int line, RowCells& row, bool& trailer) {
  trailer = false;
  if (series_.json_lines) {
    if (!json_.parse(text_.line(line))) return ImportProblem{line, json_.problem_column, json_.problem};
    Cell* cells[2] = {&row.t, &row.x};
    bool* missing[2] = {&row.t_missing, &row.x_missing};
    const std::string* keys[2] = {&series_.t_name, &series_.x_name};
    for (int k = 0; k < 2; ++k) {
      const JsonMember* member = json_.find(*keys[k]);
      // An absent key and a null are both only marked as missing here; store_row decides whether
      // that drops the row or is a problem. An absent key has no place in the line, so column 1
      // stands for it.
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
  switch (cells_->split(text_.line(line), series_.delimiter)) {
    case LineCells::Status::split:
      break;
    case LineCells::Status::open_quote:
      return ImportProblem{line, cells_->problem_column(), "a quote that is not closed on its line"};
    case LineCells::Status::too_many_cells:
      return ImportProblem{line, cells_->problem_column(),
                           "more than " + std::to_string(LineCells::CELL_CAPACITY) + " cells"};
  }
  if (cells_->count() != cell_count_) {
    // Lines after the last row that hold no digit are a trailer: once one is
    // found, every line after it is one (so each is looked at once).
    bool only_words = trailer_from_ > 0 && line > trailer_from_;
    // The walk starts at the line itself. A digit there or in a later significant line means the
    // table goes on, and the wrong cell count is then reported as a fault of this row.
    for (int next = line; next > 0 && !only_words; next = next_significant(next, true)) {
      if (has_digit(text_.line(next))) break;
      if (next_significant(next, true) == 0) only_words = true;
    }
    if (only_words) {
      if (trailer_from_ == 0) trailer_from_ = line;
      trailer = true;
      return std::nullopt;
    }
    // An empty cell is the likeliest cause (a stray delimiter): it is shown.
    const bool missing = cells_->count() < cell_count_;
    // With too few cells the place shown is the end of the line's cells. With too many it is the
    // first surplus one, whose index equals cell_count_ because cells count from 0.
    int column = missing ? cells_->end_column() : (*cells_)[cell_count_].column;
    std::string what = missing ? "missing cell" : "extra cell";
    for (int i = 0; i < cells_->count() && series_.delimiter != Delimiter::blanks; ++i) {
      if (!(*cells_)[i].text.empty() || (*cells_)[i].quoted) continue;
      column = (*cells_)[i].column;
      what = "empty cell in column " + std::to_string(i + 1);
      break;
    }
    // Reading can begin above start_, so the wording depends on the side: a line above it is
    // compared with the rows that follow, a later one with the first data row.
    return ImportProblem{
        line, column,
        what + ": this row has " + plural(cells_->count(), "cell", "cells") +
            (line < start_ ? ", the rows of the table (from line " : ", the first data row (line ") +
            std::to_string(start_) + (line < start_ ? ") have " : ") has ") + std::to_string(cell_count_)};
  }
  // Columns count from 1, cells from 0. The line has as many cells as the first row, so a column
  // that exists there exists here.
  row.t = (*cells_)[series_.t_column - 1];
  row.x = (*cells_)[series_.x_column - 1];
  return std::nullopt;
}

std::optional<ImportProblem> TableReader::store_row(int line, const RowCells& row) {
  const bool t_missing = row.t_missing || (!row.t.quoted && is_missing_value(row.t.text));
  const bool x_missing = row.x_missing || (!row.x.quoted && is_missing_value(row.x.text));
  if (t_missing || x_missing) {
    if (options_.drop_missing) {
      ++series_.dropped;
      return std::nullopt;
    }
    const Cell& cell = t_missing ? row.t : row.x;
    const int column = t_missing ? series_.t_column : series_.x_column;
    if (series_.json_lines && (t_missing ? row.t_missing : row.x_missing)) {
      return ImportProblem{line, cell.column,
                           "no value for " + quoted(t_missing ? series_.t_name : series_.x_name) +
                               " in this object (--drop-missing drops the row)"};
    }
    return ImportProblem{
        line, cell.column,
        cell_message(read_table_number(cell.text, false), cell.text, column, series_.delimiter)};
  }
  if (static_cast<std::int32_t>(rows_.size()) == ROW_CAPACITY) {
    return ImportProblem{line, 1,
                         "more than " + std::to_string(ROW_CAPACITY) + " rows: --skip or a shorter export"};
  }
  StoredRow stored;
  stored.line = line;
  const bool decimal_comma = allows_decimal_comma(series_.delimiter);
  std::string t_text;
  if (t_is_time_) {
    const std::optional<TimeStamp> stamp = read_time_stamp(row.t.text);
    if (!stamp) {
      const std::string fault = time_stamp_fault(row.t.text);
      return ImportProblem{line, row.t.column,
                           "not a time stamp in column " + std::to_string(series_.t_column) + ": " +
                               quoted(row.t.text) + " (the column starts with time stamps" +
                               (fault.empty() ? "" : "; " + fault) + ")"};
    }
    if (!origin_) {
      origin_ = stamp;
      series_.time_origin = row.t.text;
      series_.time_origin_line = line;
    }
    if (stamp->zoned != origin_->zoned) {
      return ImportProblem{
          line, row.t.column,
          std::string(stamp->zoned ? "a time stamp with a zone" : "a time stamp without a zone") +
              " where the first (line " + std::to_string(series_.time_origin_line) + ") has " +
              (origin_->zoned ? "one" : "none") + ": " + quoted(row.t.text)};
    }
    t_text = time_text(time_between(*origin_, *stamp), options_.time_unit);
  }
  const TableNumber t = read_table_number(t_is_time_ ? std::string_view(t_text) : row.t.text,
                                          t_is_time_ ? false : decimal_comma);
  if (t.status != TableNumber::Status::number) {
    return ImportProblem{line, row.t.column,
                         cell_message(t, row.t.text, series_.t_column, series_.delimiter)};
  }
  const TableNumber x = read_table_number(row.x.text, decimal_comma);
  if (x.status != TableNumber::Status::number) {
    return ImportProblem{line, row.x.column,
                         cell_message(x, row.x.text, series_.x_column, series_.delimiter)};
  }
  stored.t = t.value;
  stored.x = x.value;
  stored.t_exact = written_value(t.text());
  stored.t_text = keep(t.text());
  stored.t_length = static_cast<std::uint16_t>(t.length);
  stored.x_text = keep(x.text());
  stored.x_length = static_cast<std::uint16_t>(x.length);
  const std::string_view written = row.t.text.substr(0, 64);
  stored.t_cell = keep(written);
  stored.t_cell_length = static_cast<std::uint16_t>(written.size());
  rows_.push_back(stored);
  return std::nullopt;
}

// A fault in a line above the run of rows: a row with a mistake, or a line
// of metadata shaped like one ("Sample rate,1000"); --skip tells them apart.
std::optional<ImportProblem> TableReader::before_run(int line, std::optional<ImportProblem> problem) const {
  // A text where a number was expected may be a key of metadata.
  if (line < start_ && problem && problem->line == line && problem->message.rfind("not a number", 0) == 0) {
    // The test matches the start of the wording from cell_message, so the two must change
    // together. "not a finite number" doesn't match and gets no hint.
    problem->message += "; if the lines above line " + std::to_string(start_) +
                        " are not rows, --header-line N (the line of the names) or --skip N passes over them";
  }
  return problem;
}

std::optional<ImportProblem> TableReader::read_rows() {
  // With a plain limit on the first rows, later rows can't be taken, so they needn't be parsed. A
  // window or a step may pick from anywhere and needs every row stored.
  const bool only_first = options_.first_rows > 0 && !options_.range_low && options_.every == 0;
  RowCells row;
  for (int line = rows_from_; line > 0; line = next_significant(line, true)) {
    if (line != rows_from_ && is_data_comment(line)) continue;
    bool trailer = false;
    if (only_first && series_.rows >= options_.first_rows) {
      // Rows beyond what is taken are only counted.
      if (has_digit(text_.line(line))) {
        // These lines are not split: a digit makes a row and none makes a trailer line, so faults
        // in them go unreported. The total still covers the whole table.
        ++series_.rows;
        ++rows_counted_only_;
      } else {
        ++series_.trailer_lines;
      }
      continue;
    }
    // row_cells sets the missing flags but never clears them, so without a fresh value a null in
    // one JSON object would mark the next row as missing too.
    row = RowCells{};
    if (auto problem = row_cells(line, row, trailer)) return before_run(line, std::move(problem));
    if (trailer) {
      ++series_.trailer_lines;
      continue;
    }
    ++series_.rows;
    if (auto problem = store_row(line, row)) return before_run(line, std::move(problem));
  }
  // Comments inside the data.
  for (int line = rows_from_; line <= text_.line_count(); ++line) {
    // This needs its own pass because next_significant steps over comments. It runs to the end of
    // the text, so comments after the last row count as well.
    if (!is_blank_line(text_.line(line)) && is_data_comment(line)) ++series_.comment_lines;
  }
  return std::nullopt;
}

std::optional<ImportProblem> TableReader::take_rows() {
  std::vector<SelectableRow> selectable(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i)
    selectable[i] = SelectableRow{rows_[i].line, rows_[i].t_exact, rows_[i].x};
  SelectionResult selection = select_rows(selectable, options_, series_.rows);
  if (selection.problem) return selection.problem;
  series_.selection = selection.description;
  if (selection.taken.empty()) return ImportProblem{0, 0, "no rows left to take" + selection.description};

  std::string offset;
  if (options_.time_offset == ImportOptions::Offset::value) offset = options_.time_offset_value;
  if (options_.time_offset == ImportOptions::Offset::automatic) {
    long double low = rows_[selection.taken.front()].t_exact, high = low;
    for (const std::size_t i : selection.taken) {
      low = std::min(low, rows_[i].t_exact);
      high = std::max(high, rows_[i].t_exact);
    }
    const StoredRow& first = rows_[selection.taken.front()];
    offset = automatic_offset(kept(first.t_text, first.t_length), high - low);
  }
  if (offset != "0") series_.time_offset = offset;

  series_.count = 0;
  series_.t_cells.clear();
  for (const std::size_t i : selection.taken) {
    const StoredRow& row = rows_[i];
    const std::int32_t k = series_.count;
    std::string_view t_text = kept(row.t_text, row.t_length);
    std::optional<std::string> shifted;
    if (!series_.time_offset.empty()) {
      shifted = subtract_decimal(t_text, series_.time_offset);
      if (!shifted) {
        return ImportProblem{row.line, 1,
                             "t − " + series_.time_offset + " takes more than " +
                                 std::to_string(VALUE_FIELD_CAPACITY) + " characters"};
      }
      t_text = *shifted;
    }
    series_.t[k] = read_table_number(t_text, false);
    if (series_.t[k].status != TableNumber::Status::number) {
      return ImportProblem{
          row.line, 1,
          "t − " + series_.time_offset + " = " + std::string(t_text) +
              " is not a number kav reads as it is (a value too small for single precision)"};
    }
    series_.x[k] = selection.detrended_x.empty() ? read_table_number(kept(row.x_text, row.x_length), false)
                                                 : detrended_number(selection.detrended_x[i]);
    series_.line[k] = row.line;
    series_.t_cells.emplace_back(kept(row.t_cell, row.t_cell_length));
    series_.count = k + 1;
  }
  return std::nullopt;
}

std::optional<ImportProblem> TableReader::run() {
  series_ = ImportedSeries{};
  series_.encoding = text_.encoding();
  series_.time_unit = options_.time_unit;
  search_after_ = std::max({0, options_.skip_lines, options_.header_line});
  series_.skipped_lines = std::max({0, options_.skip_lines, options_.header_line - 1});
  series_.skipped_by = options_.skip_lines >= 0 ? "--skip " + std::to_string(options_.skip_lines)
                                                : "--header-line " + std::to_string(options_.header_line);
  if (search_after_ > text_.line_count()) {
    return ImportProblem{0, 0, "the table has only " + plural(text_.line_count(), "line", "lines")};
  }
  // No delimiter is known yet, so a leading semicolon still marks a comment here.
  const int first = next_significant(search_after_, false);
  const std::string_view first_text = first > 0 ? text_.line(first) : std::string_view();
  if (first > 0 && first_text[first_non_blank(first_text)] == '{') {
    if (auto problem = read_json_header()) return problem;
  } else {
    if (auto problem = find_table()) return problem;
    if (auto problem = read_header()) return problem;
    if (auto problem = choose_columns()) return problem;
  }
  // Whether t holds time stamps: as the first row has it.
  {
    RowCells row;
    bool trailer = false;
    // Looks at the row on start_, not rows_from_, which may be an earlier line with a fault.
    // read_rows reads the row again and stores it.
    if (auto problem = row_cells(start_, row, trailer)) return problem;
    t_is_time_ = !row.t_missing && is_time_stamp(row.t.text);
    series_.time_stamps = t_is_time_;
  }
  if (t_is_time_ && options_.time_offset != ImportOptions::Offset::none) {
    return ImportProblem{0, 0,
                         "--time-offset is for numbers: time stamps are already written as the time since "
                         "the first one"};
  }
  series_.first_row_line = rows_from_;
  if (auto problem = read_rows()) return problem;
  // When later rows were only counted, missing values can't be said to have emptied the whole
  // table, so that case is left to take_rows.
  if (rows_.empty() && rows_counted_only_ == 0) {
    return ImportProblem{0, 0,
                         "no rows left: all " + plural(series_.dropped, "row lacks", "rows lack") +
                             " a value (--drop-missing)"};
  }
  return take_rows();
}

}  // namespace kav::import::detail
