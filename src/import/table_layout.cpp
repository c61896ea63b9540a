// SPDX-License-Identifier: MIT
#include "import/number_cause.h"
#include "import/table_reader.h"

namespace kav::import::detail {

std::optional<ImportProblem> TableReader::find_table() {
  static constexpr Delimiter CANDIDATES[] = {Delimiter::tab, Delimiter::semicolon, Delimiter::comma,
                                             Delimiter::blanks};
  LineCells& probe = *header_cells_;
  // First a run of three rows of the same shape; where no delimiter shows
  // one (a table of one or two rows, or one with a fault in every third
  // row), the first line with two numbers.
  const bool by_run = options_.skip_lines < 0 && options_.header_line < 0;
  for (int pass = by_run ? 0 : 1; pass < 2; ++pass) {
    for (const Delimiter candidate : CANDIDATES) {
      if (options_.delimiter && *options_.delimiter != candidate) continue;
      for (int line = next_significant(search_after_, false); line > 0;
           line = next_significant(line, false)) {
        int first = 0, second = 0;
        if (numeric_columns(text_.line(line), candidate, *cells_, &first, &second) < 2) continue;
        const int count = cells_->count();
        bool run = true;
        int next = line;
        for (int k = 0; k < 2 && run && pass == 0; ++k) {
          next = next_significant(next, false);
          run = next > 0 && probe.split(text_.line(next), candidate) == LineCells::Status::split &&
                probe.count() == count && is_numeric_cell(probe[first - 1].text, candidate) &&
                is_numeric_cell(probe[second - 1].text, candidate);
        }
        if (!run) continue;
        series_.delimiter = candidate;
        start_ = line;
        rows_from_ = line;
        cell_count_ = count;
        numeric_columns(text_.line(line), candidate, *cells_, nullptr, nullptr);
        return std::nullopt;
      }
    }
  }
  return no_table_problem();
}

// Where no table was found: the first line with digits, and in it the first
// cell with digits that is not read as a number, with the likeliest cause.
std::optional<ImportProblem> TableReader::no_table_problem() const {
  std::string message = "no data rows: no run of lines holds two numbers in the same columns";
  if (text_.has_utf16_nuls()) {
    return ImportProblem{0, 0,
                         message +
                             " (the file holds NUL bytes: UTF-16 without a byte-order mark? Save it "
                             "as UTF-8, or as UTF-16 with a byte-order mark)"};
  }
  for (int line = next_significant(search_after_, false); line > 0; line = next_significant(line, false)) {
    const std::string_view text = text_.line(line);
    if (!has_digit(text)) continue;
    // Under the delimiter given, or the one that divides the line most.
    Delimiter delimiter = options_.delimiter.value_or(Delimiter::blanks);
    if (!options_.delimiter) {
      int most = 0;
      // On a tie the comma comes last: "1 2,5" rather holds a decimal comma.
      for (const Delimiter candidate :
           {Delimiter::tab, Delimiter::semicolon, Delimiter::blanks, Delimiter::comma}) {
        if (cells_->split(text, candidate) == LineCells::Status::split && cells_->count() > most) {
          most = cells_->count();
          delimiter = candidate;
        }
      }
    }
    if (cells_->split(text, delimiter) != LineCells::Status::split) break;
    for (int i = 0; i < cells_->count(); ++i) {
      const std::string_view cell = (*cells_)[i].text;
      if (!has_digit(cell) || is_numeric_cell(cell, delimiter)) continue;
      const std::string cause = likely_cause(cell, allows_decimal_comma(delimiter));
      return ImportProblem{line, (*cells_)[i].column,
                           message + "; the first line with digits has " + quoted(cell) + ", not a number" +
                               (cause.empty() ? "" : ": " + cause)};
    }
    return ImportProblem{line, 1,
                         message +
                             "; the first line with digits is this one, and at most one of its "
                             "cells is a number" +
                             (options_.delimiter ? "" : " (--delimiter names the delimiter)")};
  }
  return ImportProblem{0, 0, message};
}

std::optional<ImportProblem> TableReader::read_header() {
  // Column numbers as names: 0, 1, ... in the table's first line.
  if (options_.header_line < 0 && options_.skip_lines < 0 && next_significant(0, false) == start_ &&
      cell_count_ >= 2) {
    bool numbers = true;
    for (int i = 0; i < cells_->count() && numbers; ++i) numbers = (*cells_)[i].text == std::to_string(i);
    const int next = next_significant(start_, true);
    if (numbers && next > 0) {
      first_row_is_header_ = true;
      series_.numeric_header = true;
      series_.names_line = start_;
      header_cells_->split(text_.line(start_), series_.delimiter);
      start_ = next;
      rows_from_ = next;
      int first = 0;
      numeric_columns(text_.line(start_), series_.delimiter, *cells_, &first, nullptr);
      if (cells_->count() != cell_count_) {
        return ImportProblem{start_, 1,
                             "this row has " + plural(cells_->count(), "cell", "cells") +
                                 ", the header of column "
                                 "numbers (line " +
                                 std::to_string(series_.names_line) + ") has " + std::to_string(cell_count_)};
      }
    }
  }
  // The header lines between what is skipped and the first row.
  std::vector<int> header;
  for (int line = next_significant(search_after_, false); line > 0 && line < start_;
       line = next_significant(line, false)) {
    header.push_back(line);
  }
  for (int line = search_after_ + 1; line < start_; ++line) {
    if (!is_blank_line(text_.line(line)) && is_comment(line)) ++series_.comment_lines;
  }
  if (first_row_is_header_) {
    series_.header_lines = static_cast<int>(header.size());
    series_.metadata_lines = series_.header_lines - 1;
    return std::nullopt;
  }
  series_.header_lines = static_cast<int>(header.size());

  // The first row's two columns of numbers.
  int first = 0, second = 0;
  numeric_columns(text_.line(start_), series_.delimiter, *cells_, &first, &second);
  const auto shaped_like_rows = [&](int line, LineCells& cells) {
    return cells.split(text_.line(line), series_.delimiter) == LineCells::Status::split &&
           cells.count() >= cell_count_ - 1 && cells.count() <= cell_count_ + 1 && cells.count() >= second;
  };
  const auto holds_number = [&](LineCells& cells) {
    return is_numeric_cell(cells[first - 1].text, series_.delimiter) ||
           is_numeric_cell(cells[second - 1].text, series_.delimiter);
  };

  // A line before the first row with a number where a row has t or x is a
  // row with a fault in it (a typing error, a stray delimiter), not a header
  // line: it must not vanish, so the rows are read from there and its fault
  // is shown. A quote left open (a cell that goes on over the next line, as
  // some spreadsheets write a note) is such a fault: the cells before it are
  // whole, and a number among them where a row has t or x makes it a row.
  for (const int line : header) {
    const LineCells::Status status = units_cells_->split(text_.line(line), series_.delimiter);
    if (status == LineCells::Status::too_many_cells) continue;
    const int whole_cells = units_cells_->count() - (status == LineCells::Status::open_quote ? 1 : 0);
    if (whole_cells < first) continue;
    if (is_numeric_cell((*units_cells_)[first - 1].text, series_.delimiter) ||
        (whole_cells >= second && is_numeric_cell((*units_cells_)[second - 1].text, series_.delimiter))) {
      rows_from_ = line;
      while (!header.empty() && header.back() >= line) header.pop_back();
      series_.header_lines = static_cast<int>(header.size());
      break;
    }
  }

  if (options_.header_line > 0) {
    series_.names_line = options_.header_line;
    if (header_cells_->split(text_.line(options_.header_line), series_.delimiter) !=
        LineCells::Status::split) {
      return ImportProblem{options_.header_line, header_cells_->problem_column(),
                           "the header line cannot be divided into cells"};
    }
    if (!header.empty() && header.back() != options_.header_line &&
        shaped_like_rows(header.back(), *units_cells_)) {
      series_.units_line = header.back();
    }
  } else if (!header.empty() && options_.header_line != 0) {
    const int last = header.back();
    if (shaped_like_rows(last, *header_cells_)) {
      series_.names_line = last;
      if (header.size() >= 2 && shaped_like_rows(header[header.size() - 2], *units_cells_) &&
          !holds_number(*units_cells_)) {
        // Names above units: the upper line names the columns.
        series_.units_line = last;
        series_.names_line = header[header.size() - 2];
        std::swap(header_cells_, units_cells_);
      }
    }
  }
  const int names_in_header = series_.names_line > search_after_ ? 1 : 0;
  series_.metadata_lines = series_.header_lines - names_in_header - (series_.units_line > 0 ? 1 : 0);
  if (series_.names_line > 0 && names_in_header == 0) ++series_.header_lines;
  return std::nullopt;
}

std::optional<ImportProblem> TableReader::resolve_column(const ColumnName& choice, int& column,
                                                         std::string& name) {
  if (choice.number > 0) {
    if (choice.number > cell_count_) {
      return ImportProblem{start_, 1,
                           "--columns names column " + std::to_string(choice.number) +
                               ", but the first row has " + plural(cell_count_, "cell", "cells")};
    }
    column = choice.number;
    return std::nullopt;
  }
  if (series_.json_lines) {
    for (std::size_t i = 0; i < json_keys_.size(); ++i) {
      if (json_keys_[i] != choice.name) continue;
      column = static_cast<int>(i) + 1;
      name = json_keys_[i];
      return std::nullopt;
    }
    return ImportProblem{start_, 1, "no key " + quoted(choice.name) + " in the first object"};
  }
  if (series_.names_line == 0) {
    return ImportProblem{start_, 1,
                         "--columns names " + quoted(choice.name) + ", but there is no header line"};
  }
  // An exact match first, then one that ignores case.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < header_cells_->count(); ++i) {
      const std::string_view text = (*header_cells_)[i].text;
      if (pass == 0 ? text == choice.name : equal_ignoring_case(text, choice.name)) {
        column = i + 1 + name_shift();
        name = text;
        return std::nullopt;
      }
    }
  }
  return ImportProblem{series_.names_line, 1,
                       "no column named " + quoted(choice.name) + " in the header line"};
}

int TableReader::name_shift() const {
  return series_.names_line > 0 && header_cells_->count() == cell_count_ - 1 ? 1 : 0;
}

std::string_view TableReader::name_of(int column) const {
  const int index = column - 1 - name_shift();
  if (series_.names_line == 0 || index < 0 || index >= header_cells_->count()) return {};
  return (*header_cells_)[index].text;
}

// The column counts 0, 1, 2, ... or 1, 2, 3, ... down the rows.
bool TableReader::counts_as_index(int column) {
  long expected = -1;
  LineCells& cells = *units_cells_;
  for (int line = start_; line > 0; line = next_significant(line, true)) {
    if (cells.split(text_.line(line), series_.delimiter) != LineCells::Status::split ||
        cells.count() < column) {
      return expected > 0;
    }
    const std::string_view cell = cells[column - 1].text;
    if (cell.empty() || cell.size() > 9 ||
        !std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    const long value = std::stol(std::string(cell));
    if (expected < 0) {
      if (value > 1) return false;
      expected = value;
    }
    if (value != expected) return false;
    ++expected;
  }
  return true;
}

std::optional<ImportProblem> TableReader::choose_columns() {
  std::string_view numbered = "the first two columns of numbers";
  if (options_.t_column) {
    if (auto problem = resolve_column(*options_.t_column, series_.t_column, series_.t_name)) return problem;
    if (auto problem = resolve_column(*options_.x_column, series_.x_column, series_.x_name)) return problem;
    if (series_.t_column == series_.x_column) {
      return ImportProblem{
          start_, 1, "--columns names column " + std::to_string(series_.t_column) + " for both T and X"};
    }
    series_.reason = "as --columns names them";
  } else if (!series_.json_lines) {
    const Delimiter delimiter = series_.delimiter;
    cells_->split(text_.line(start_), delimiter);
    int from = 0;
    for (int i = 0; i < cells_->count(); ++i) {
      if (is_table_number((*cells_)[i].text, allows_decimal_comma(delimiter))) {
        from = i;
        break;
      }
      if (is_time_stamp((*cells_)[i].text)) break;
    }
    // An index column first: skipped.
    if (series_.names_line > 0 && !series_.numeric_header && is_index_name(name_of(from + 1)) &&
        is_table_number((*cells_)[from].text, false)) {
      const int index = from + 1;
      if (counts_as_index(index)) series_.index_column = index;
      cells_->split(text_.line(start_), delimiter);
    }
    for (int i = series_.index_column; i < cells_->count() && series_.x_column == 0; ++i) {
      const std::string_view cell = (*cells_)[i].text;
      const bool number = is_table_number(cell, allows_decimal_comma(delimiter));
      if (series_.t_column == 0 && (number || is_time_stamp(cell))) {
        series_.t_column = i + 1;
      } else if (series_.t_column > 0 && number) {
        series_.x_column = i + 1;
      }
    }
    // A column before t that holds digits but neither numbers nor time
    // stamps (dates written otherwise, numbers with units) is said.
    for (int i = series_.index_column; i + 1 < series_.t_column; ++i) {
      const std::string_view cell = (*cells_)[i].text;
      if (has_digit(cell)) {
        series_.passed_column = i + 1;
        series_.passed_cell = cell.substr(0, 40);
        break;
      }
    }
    if (series_.x_column == 0) {
      return ImportProblem{
          start_, 1,
          series_.index_column > 0
              ? "one column of numbers besides the index column " + std::to_string(series_.index_column) +
                    ": --columns " + std::to_string(series_.index_column) + "," +
                    std::to_string(series_.t_column) + " takes the index as t"
              : "no column of numbers after the time stamps of column " + std::to_string(series_.t_column)};
    }
  }
  if (series_.reason.empty()) {
    cells_->split(text_.line(start_), series_.delimiter);
    const bool time = !series_.json_lines && is_time_stamp((*cells_)[series_.t_column - 1].text);
    series_.reason = std::string(series_.json_lines ? "the first two keys of numbers"
                                 : time ? "the first column of time stamps and the next of numbers"
                                        : numbered);
    if (series_.index_column > 0) {
      series_.reason += " after the index column " + std::to_string(series_.index_column);
    }
  }
  if (!series_.json_lines && series_.names_line > 0) {
    if (series_.t_name.empty()) series_.t_name = name_of(series_.t_column);
    if (series_.x_name.empty()) series_.x_name = name_of(series_.x_column);
  }
  if (series_.units_line > 0) {
    units_cells_->split(text_.line(series_.units_line), series_.delimiter);
    if (series_.t_column <= units_cells_->count())
      series_.t_unit = (*units_cells_)[series_.t_column - 1].text;
    if (series_.x_column <= units_cells_->count())
      series_.x_unit = (*units_cells_)[series_.x_column - 1].text;
  }
  return std::nullopt;
}

std::optional<ImportProblem> TableReader::read_json_header() {
  series_.json_lines = true;
  start_ = next_significant(search_after_, false);
  rows_from_ = start_;
  if (!json_.parse(text_.line(start_))) return ImportProblem{start_, json_.problem_column, json_.problem};
  for (const JsonMember& member : json_.members) json_keys_.push_back(member.key);
  cell_count_ = static_cast<int>(json_keys_.size());
  if (!options_.t_column) {
    for (std::size_t i = 0; i < json_.members.size() && series_.x_column == 0; ++i) {
      const JsonMember& member = json_.members[i];
      const bool number = member.kind == JsonMember::Kind::number;
      const bool time = member.kind == JsonMember::Kind::string && is_time_stamp(member.value);
      if (series_.t_column == 0 && (number || time)) {
        series_.t_column = static_cast<int>(i) + 1;
      } else if (series_.t_column > 0 && number) {
        series_.x_column = static_cast<int>(i) + 1;
      }
    }
    if (series_.x_column == 0)
      return ImportProblem{start_, 1, "the first object holds no two keys of numbers"};
    const JsonMember& t_member = json_.members[static_cast<std::size_t>(series_.t_column - 1)];
    series_.reason = t_member.kind == JsonMember::Kind::string
                         ? "the first key of time stamps and the next of numbers"
                         : "the first two keys of numbers";
  }
  if (auto problem = choose_columns()) return problem;
  series_.t_name = json_keys_[static_cast<std::size_t>(series_.t_column - 1)];
  series_.x_name = json_keys_[static_cast<std::size_t>(series_.x_column - 1)];
  return std::nullopt;
}

}  // namespace kav::import::detail
