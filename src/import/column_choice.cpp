// SPDX-License-Identifier: MIT
#include "import/column_choice.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "import/ascii_text.h"
#include "import/stamp_cells.h"
#include "import/table_number.h"

namespace kav::import::detail {

namespace {

// A number of the table (digit groups too), not a time stamp.
bool is_number_cell(std::string_view cell, Delimiter delimiter) {
  return is_numeric_cell(cell, delimiter) && stamp_kind(cell) == StampKind::none;
}

bool is_index_name(std::string_view name) {
  static constexpr std::string_view NAMES[] = {"",  "index", "idx", "#",          "no",     "no.",   "nr",
                                               "n", "i",     "row", "unnamed: 0", "sample", "point", "id"};
  return std::any_of(std::begin(NAMES), std::end(NAMES),
                     [name](std::string_view known) { return equal_ignoring_case(name, known); });
}

class ColumnChooser {
 public:
  ColumnChooser(const TableLines& lines, const ImportOptions& options, const TableLayout& layout,
                ImportedSeries& series)
      : lines_(lines), options_(options), layout_(layout), series_(series) {
    if (series_.names_line > 0) names_->split(lines_.line(series_.names_line), series_.delimiter);
    if (series_.index_names_line > 0) {
      first_row_->split(lines_.line(series_.index_names_line), series_.delimiter);
      index_name_ = (*first_row_)[0].text;
    }
    shift_ = names_one_short_of_row_names();
  }

  std::optional<ImportProblem> choose();

 private:
  std::optional<ImportProblem> given_columns();
  std::optional<ImportProblem> resolve_column(const ColumnName& choice, int& column, std::string& name) const;
  // --columns DATE+TIME,X: the cells of one stamp, side by side.
  std::optional<ImportProblem> resolve_joined_t();
  std::optional<ImportProblem> first_keys_of_numbers();
  std::optional<ImportProblem> first_columns_of_numbers();
  // Each cell of the first row, or where it lacks a value (is_missing_cell),
  // the first value below it ("" where none is).
  std::vector<std::string> first_values() const;
  void pass_over_index(int from);
  // t = start + n × increment, where the header gives both and t counts
  // the samples 0, 1, 2 ...
  std::optional<ImportProblem> sample_numbers_as_t();
  void say_passed_column();
  void say_reason();
  void take_names_and_units();
  // A names line with one cell fewer than the rows names the columns from
  // the second on (R's write.table leaves the row names' column unnamed);
  // not where the rows end in an empty cell (a delimiter after the last
  // value, which the names line lacks).
  bool names_one_short_of_row_names() const;
  int name_shift() const { return shift_ ? 1 : 0; }
  // Where a stamp spans cells and the names line has fewer names for it
  // ("Timestamp" over "2024-03-04 10:00:10"): how many fewer (0: a name each).
  int stamp_names_missing() const;
  // The name of a column (from 1) in the names line, or "".
  std::string_view name_of(int column) const;
  bool counts_as_index(int column) const;

  const TableLines& lines_;
  const ImportOptions& options_;
  const TableLayout& layout_;
  ImportedSeries& series_;
  std::unique_ptr<LineCells> names_ = std::make_unique<LineCells>();  // the names line's cells
  std::unique_ptr<LineCells> first_row_ = std::make_unique<LineCells>();
  std::string joined_;                     // scratch for the cells of a stamp
  std::vector<std::string> first_values_;  // first_values(), once the columns are chosen by them
  bool shift_ = false;
  std::string index_name_;  // the first column's, on pandas's line of the index's name
};

std::optional<ImportProblem> ColumnChooser::choose() {
  if (layout_.one_value_a_line) {
    // One value a line: x, and t from the sample number.
    if (options_.t_column) {
      return ImportProblem{layout_.start, 1,
                           "--columns names columns, but the rows hold one value each (t from the start "
                           "and increment on lines " +
                               std::to_string(layout_.sample_start_line) + " and " +
                               std::to_string(layout_.sample_increment_line) + ")"};
    }
    series_.x_column = 1;
    series_.t_from_samples = true;
    series_.reason = "t = " + layout_.sample_start + " + n \u00d7 " + layout_.sample_increment +
                     " for the n-th row from 0 (start on line " + std::to_string(layout_.sample_start_line) +
                     ", increment on line " + std::to_string(layout_.sample_increment_line) + ")";
    return std::nullopt;
  }
  if (options_.t_column) {
    if (auto problem = given_columns()) return problem;
  } else if (series_.json_lines) {
    if (auto problem = first_keys_of_numbers()) return problem;
  } else {
    if (auto problem = first_columns_of_numbers()) return problem;
    if (auto problem = sample_numbers_as_t()) return problem;
  }
  say_reason();
  take_names_and_units();
  return std::nullopt;
}

std::optional<ImportProblem> ColumnChooser::given_columns() {
  const ColumnName& t = *options_.t_column;
  if (auto problem = resolve_column(t, series_.t_column, series_.t_name)) {
    if (t.number > 0 || t.name.find('+') == std::string::npos) return problem;
    if (auto joined = resolve_joined_t()) return joined;
  }
  if (auto problem = resolve_column(*options_.x_column, series_.x_column, series_.x_name)) return problem;
  if (series_.t_column == series_.x_column) {
    return ImportProblem{layout_.start, 1,
                         "--columns names column " + std::to_string(series_.t_column) + " for both T and X"};
  }
  series_.reason = "as --columns names them";
  return std::nullopt;
}

std::optional<ImportProblem> ColumnChooser::resolve_column(const ColumnName& choice, int& column,
                                                           std::string& name) const {
  const int start = layout_.start;
  if (choice.number > 0) {
    if (choice.number > layout_.cell_count) {
      return ImportProblem{start, 1,
                           "--columns names column " + std::to_string(choice.number) +
                               ", but the first row has " + plural(layout_.cell_count, "cell", "cells")};
    }
    column = choice.number;
    return std::nullopt;
  }
  if (series_.json_lines) {
    for (std::size_t i = 0; i < layout_.json_keys.size(); ++i) {
      if (layout_.json_keys[i].key != choice.name) continue;
      column = static_cast<int>(i) + 1;
      name = layout_.json_keys[i].key;
      return std::nullopt;
    }
    return ImportProblem{start, 1, "no key " + quoted(choice.name) + " in the first object"};
  }
  if (series_.names_line == 0) {
    return ImportProblem{start, 1,
                         "--columns names " + quoted(choice.name) + ", but there is no header line"};
  }
  // An exact match first, then one that ignores case.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < names_->count(); ++i) {
      const std::string_view text = (*names_)[i].text;
      if (pass == 0 ? text == choice.name : equal_ignoring_case(text, choice.name)) {
        column = i + 1 + name_shift();
        name = text;
        // A names line may have one cell more than the rows (a trailing
        // delimiter): a name there has no cell in any row.
        if (column > layout_.cell_count) {
          return ImportProblem{series_.names_line, (*names_)[i].column,
                               "the column named " + quoted(choice.name) + " is column " +
                                   std::to_string(column) + ", but the rows have " +
                                   plural(layout_.cell_count, "cell", "cells")};
        }
        return std::nullopt;
      }
    }
  }
  return ImportProblem{series_.names_line, 1,
                       "no column named " + quoted(choice.name) + " in the header line"};
}

std::optional<ImportProblem> ColumnChooser::resolve_joined_t() {
  const std::string& given = options_.t_column->name;
  int previous = 0;
  std::string names;
  std::size_t from = 0;
  for (int part = 0;; ++part) {
    const std::size_t plus = given.find('+', from);
    const std::string text = given.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
    if (part == STAMP_CELLS_MOST || text.empty()) {
      return ImportProblem{layout_.start, 1,
                           "--columns " + quoted(given) + ": a stamp joins at most " +
                               std::to_string(STAMP_CELLS_MOST) + " columns, as Date+Time or 1+2"};
    }
    ColumnName name;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      name.number = text.size() < 7 ? std::stoi(text) : 0;
      if (name.number == 0) {
        return ImportProblem{layout_.start, 1,
                             "--columns " + quoted(given) + ": columns are numbered from 1 to " +
                                 std::to_string(layout_.cell_count)};
      }
    } else {
      name.name = text;
    }
    int column = 0;
    std::string found;
    if (auto problem = resolve_column(name, column, found)) return problem;
    if (previous > 0 && column != previous + 1) {
      return ImportProblem{layout_.start, 1,
                           "--columns " + quoted(given) +
                               " joins columns that are not side by side: the time follows its date"};
    }
    if (previous == 0) series_.t_column = column;
    previous = column;
    if (!found.empty()) names += (names.empty() ? "" : "+") + found;
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  series_.t_span = previous - series_.t_column + 1;
  series_.t_name = names;
  return std::nullopt;
}

// JSON lines: the first key holding a number or a time stamp, and the next
// holding a number.
std::optional<ImportProblem> ColumnChooser::first_keys_of_numbers() {
  const std::vector<JsonKey>& keys = layout_.json_keys;
  for (std::size_t i = 0; i < keys.size() && series_.x_column == 0; ++i) {
    if (series_.t_column == 0 && (keys[i].number || keys[i].time_stamp)) {
      series_.t_column = static_cast<int>(i) + 1;
    } else if (series_.t_column > 0 && keys[i].number) {
      series_.x_column = static_cast<int>(i) + 1;
    }
  }
  if (series_.x_column == 0)
    return ImportProblem{layout_.start, 1, "the first object holds no two keys of numbers"};
  series_.reason = keys[static_cast<std::size_t>(series_.t_column - 1)].time_stamp
                       ? "the first key of time stamps and the next of numbers"
                       : "the first two keys of numbers";
  return std::nullopt;
}

std::vector<std::string> ColumnChooser::first_values() const {
  const auto cells = std::make_unique<LineCells>();
  cells->split(lines_.line(layout_.start), series_.delimiter);
  std::vector<std::string> values(static_cast<std::size_t>(cells->count()));
  std::vector<int> missing;
  for (int i = 0; i < cells->count(); ++i) {
    if (is_missing_cell((*cells)[i])) {
      missing.push_back(i);
    } else {
      values[static_cast<std::size_t>(i)] = (*cells)[i].text;
    }
  }
  // One pass down the rows, until every column has its value or the rows end.
  for (int line = lines_.next_significant(layout_.start, true); line > 0 && !missing.empty();
       line = lines_.next_significant(line, true)) {
    if (lines_.is_data_comment(line)) continue;
    if (cells->split(lines_.line(line), series_.delimiter) != LineCells::Status::split ||
        cells->count() != layout_.cell_count) {
      break;
    }
    std::erase_if(missing, [&](int i) {
      if (is_missing_cell((*cells)[i])) return false;
      values[static_cast<std::size_t>(i)] = (*cells)[i].text;
      return true;
    });
  }
  return values;
}

std::optional<ImportProblem> ColumnChooser::first_columns_of_numbers() {
  const Delimiter delimiter = series_.delimiter;
  LineCells& cells = *first_row_;
  cells.split(lines_.line(layout_.start), delimiter);
  // A column whose first row lacks its value is judged by its first value.
  first_values_ = first_values();
  const std::vector<std::string>& values = first_values_;
  const auto stamp_at = [&](int i) {
    if (!is_missing_cell(cells[i])) return stamp_span(cells, i, joined_);
    return stamp_kind(values[static_cast<std::size_t>(i)]) != StampKind::none ? 1 : 0;
  };
  int from = 0;
  for (int i = std::max(0, layout_.data_from - 1); i < cells.count(); ++i) {
    if (is_number_cell(values[static_cast<std::size_t>(i)], delimiter)) {
      from = i;
      break;
    }
    if (stamp_at(i) > 0) break;
  }
  pass_over_index(from);
  for (int i = std::max(series_.index_column, layout_.data_from - 1);
       i < cells.count() && series_.x_column == 0; ++i) {
    const bool number = is_number_cell(values[static_cast<std::size_t>(i)], delimiter);
    const int span = series_.t_column == 0 && !number ? stamp_at(i) : 0;
    if (series_.t_column == 0 && (number || span > 0)) {
      series_.t_column = i + 1;
      series_.t_span = std::max(span, 1);
      i += series_.t_span - 1;
    } else if (series_.t_column > 0 && number) {
      series_.x_column = i + 1;
    }
  }
  if (layout_.data_from > 1) {
    series_.reason = "the first two columns with a number in every row, beside metadata in " +
                     (layout_.data_from == 2 ? std::string("column 1")
                                             : "columns 1 to " + std::to_string(layout_.data_from - 1));
  } else {
    say_passed_column();
  }
  if (series_.x_column == 0) {
    return ImportProblem{
        layout_.start, 1,
        series_.index_column > 0
            ? "one column of numbers besides the index column " + std::to_string(series_.index_column) +
                  ": --columns " + std::to_string(series_.index_column) + "," +
                  std::to_string(series_.t_column) + " takes the index as t"
            : "no column of numbers after the time stamps of column " + std::to_string(series_.t_column)};
  }
  return std::nullopt;
}

std::optional<ImportProblem> ColumnChooser::sample_numbers_as_t() {
  if (layout_.sample_start.empty() || series_.t_column == 0 || !counts_as_index(series_.t_column)) {
    return std::nullopt;
  }
  first_row_->split(lines_.line(layout_.start), series_.delimiter);
  const std::string where = "the start and increment on line " + std::to_string(layout_.sample_start_line);
  if ((*first_row_)[series_.t_column - 1].text != "0") {
    return ImportProblem{layout_.start, (*first_row_)[series_.t_column - 1].column,
                         "column " + std::to_string(series_.t_column) + " counts the samples from 1, under " +
                             where +
                             ": t = start + n \u00d7 increment or start + (n \u2212 1) \u00d7 increment; "
                             "--columns takes the columns as they are"};
  }
  series_.t_from_samples = true;
  series_.reason = "t = " + layout_.sample_start + " + n \u00d7 " + layout_.sample_increment +
                   " for the sample number n in column " + std::to_string(series_.t_column) + " (" + where +
                   ")";
  return std::nullopt;
}

// The first column of numbers (index `from`) is skipped where the names
// line names it like an index and it counts the rows.
void ColumnChooser::pass_over_index(int from) {
  // The first column under pandas's line of the index's name is the index, whatever its name.
  const bool named_index = series_.index_names_line > 0 && from == 0;
  if (series_.names_line > 0 && !series_.numeric_header &&
      (named_index || is_index_name(name_of(from + 1))) && is_table_number((*first_row_)[from].text, false) &&
      counts_as_index(from + 1)) {
    series_.index_column = from + 1;
  }
}

// A column before t that holds digits but neither numbers nor time stamps
// (dates written otherwise, numbers with units) is said.
void ColumnChooser::say_passed_column() {
  for (int i = series_.index_column; i + 1 < series_.t_column; ++i) {
    const std::string_view cell = (*first_row_)[i].text;
    if (has_digit(cell)) {
      series_.passed_column = i + 1;
      series_.passed_cell = cell.substr(0, 40);
      break;
    }
  }
}

void ColumnChooser::say_reason() {
  if (!series_.reason.empty()) return;
  first_row_->split(lines_.line(layout_.start), series_.delimiter);
  // A first row without t: the column's first value tells its kind.
  const StampKind kind =
      series_.t_span == 1 && !first_values_.empty()
          ? stamp_kind(first_values_[static_cast<std::size_t>(series_.t_column - 1)])
          : stamp_kind(joined_cells(*first_row_, series_.t_column - 1, series_.t_span, joined_));
  series_.reason =
      series_.t_span > 1 ? "the date and time of day side by side as t, and the next column of numbers"
      : kind == StampKind::time_of_day ? "the first column of times of day and the next of numbers"
      : kind != StampKind::none        ? "the first column of time stamps and the next of numbers"
                                       : "the first two columns of numbers";
  if (series_.index_column > 0)
    series_.reason += " after the index column " + std::to_string(series_.index_column);
}

void ColumnChooser::take_names_and_units() {
  if (series_.json_lines) {
    series_.t_name = layout_.json_keys[static_cast<std::size_t>(series_.t_column - 1)].key;
    series_.x_name = layout_.json_keys[static_cast<std::size_t>(series_.x_column - 1)].key;
    return;
  }
  if (series_.names_line > 0) {
    // The cells of a stamp may have a name each ("Date", "Time") or fewer ("Timestamp").
    if (series_.t_name.empty()) {
      for (int k = 0; k < series_.t_span - stamp_names_missing(); ++k) {
        const std::string_view name = name_of(series_.t_column + k);
        if (!name.empty()) series_.t_name += (series_.t_name.empty() ? "" : "+") + std::string(name);
      }
    }
    if (series_.x_name.empty()) series_.x_name = name_of(series_.x_column);
  }
  if (series_.units_line > 0) {
    LineCells& units = *first_row_;
    units.split(lines_.line(series_.units_line), series_.delimiter);
    if (series_.t_column <= units.count()) series_.t_unit = units[series_.t_column - 1].text;
    if (series_.x_column <= units.count()) series_.x_unit = units[series_.x_column - 1].text;
  }
}

bool ColumnChooser::names_one_short_of_row_names() const {
  if (series_.names_line == 0 || series_.json_lines || names_->count() != layout_.cell_count - 1)
    return false;
  const auto row = std::make_unique<LineCells>();
  if (row->split(lines_.line(layout_.start), series_.delimiter) != LineCells::Status::split ||
      row->count() == 0)
    return false;
  const Cell& last = (*row)[row->count() - 1];
  return !last.text.empty() || last.quoted;
}

int ColumnChooser::stamp_names_missing() const {
  if (series_.t_span < 2 || series_.names_line == 0) return 0;
  const int missing = layout_.cell_count - names_->count();
  return missing >= 1 && missing < series_.t_span ? missing : 0;
}

std::string_view ColumnChooser::name_of(int column) const {
  // Fewer names for the cells of a stamp: the names after it stand as many cells to the left.
  const int missing = stamp_names_missing();
  const int shift = missing > 0 ? (column >= series_.t_column + series_.t_span ? missing : 0) : name_shift();
  const int index = column - 1 - shift;
  if (column == 1 && series_.index_names_line > 0) return index_name_;
  if (series_.names_line == 0 || index < 0 || index >= names_->count()) return {};
  return (*names_)[index].text;
}

// The column counts 0, 1, 2, ... or 1, 2, 3, ... down the rows.
bool ColumnChooser::counts_as_index(int column) const {
  long expected = -1;
  const auto cells = std::make_unique<LineCells>();
  for (int line = layout_.start; line > 0; line = lines_.next_significant(line, true)) {
    if (cells->split(lines_.line(line), series_.delimiter) != LineCells::Status::split ||
        cells->count() < column) {
      return expected > 0;
    }
    const std::string_view cell = (*cells)[column - 1].text;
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

}  // namespace

std::optional<ImportProblem> choose_columns(const TableLines& lines, const ImportOptions& options,
                                            const TableLayout& layout, ImportedSeries& series) {
  ColumnChooser chooser(lines, options, layout, series);
  return chooser.choose();
}

}  // namespace kav::import::detail
