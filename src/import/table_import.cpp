#include "import/table_import.h"

#include <algorithm>
#include <memory>

namespace kav::import {

namespace {

bool allows_decimal_comma(Delimiter delimiter) {
  return delimiter == Delimiter::semicolon || delimiter == Delimiter::tab;
}

std::size_t first_non_blank(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i;
}

bool is_comment_mark(char c) {
  return c == '#' || c == '%' || c == ';' || c == '!';
}

int count_numbers(const LineCells& cells, Delimiter delimiter) {
  int numbers = 0;
  for (int i = 0; i < cells.count(); ++i) {
    if (is_table_number(cells[i].text, allows_decimal_comma(delimiter))) ++numbers;
  }
  return numbers;
}

std::string quoted(std::string_view text) {
  std::string result = "\"";
  result.append(text.substr(0, 40));
  if (text.size() > 40) result += "...";
  result += '"';
  return result;
}

std::string plural(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The message for a cell of a chosen column that is not a usable number.
std::string cell_message(const TableNumber& number, std::string_view cell, int column_number,
                         Delimiter delimiter) {
  const std::string where = " in column " + std::to_string(column_number);
  switch (number.status) {
    case TableNumber::Status::number:
      break;
    case TableNumber::Status::empty:
      return "empty cell" + where + ": kav would read no value there and pair every later value wrongly";
    case TableNumber::Status::not_a_number:
      if (!allows_decimal_comma(delimiter) && cell.find(',') != std::string_view::npos &&
          is_table_number(cell, true)) {
        return "not a number" + where + ": " + quoted(cell) +
               " (a decimal comma is read only where semicolons or tabs separate the cells)";
      }
      return "not a number" + where + ": " + quoted(cell);
    case TableNumber::Status::not_finite:
      return "not a finite number" + where + ": " + quoted(cell) + " (kav reads only finite numbers)";
    case TableNumber::Status::out_of_range:
      return "too large for a single-precision number" + where + ": " + quoted(cell) +
             " (the largest is 3.4028235E+38)";
    case TableNumber::Status::underflow:
      return "too small for a single-precision number" + where + ": " + quoted(cell) + " (kav would read 0)";
    case TableNumber::Status::too_long:
      return "number too long" + where + ": kav reads at most " + std::to_string(VALUE_FIELD_CAPACITY) +
             " characters for one value";
  }
  return "not a number" + where;
}

class TableReader {
 public:
  TableReader(TableLines& lines, const ImportOptions& options, ImportedSeries& series)
      : lines_(lines), options_(options), series_(series) {}

  std::optional<ImportProblem> run();

 private:
  std::optional<ImportProblem> before_data(std::string_view line, int line_number);
  std::optional<ImportProblem> choose_columns(int line_number);
  std::optional<ImportProblem> resolve_column(const ColumnName& choice, int line_number, int& column,
                                              std::string& name);
  std::optional<ImportProblem> data_row(std::string_view line, int line_number);

  TableLines& lines_;
  const ImportOptions& options_;
  ImportedSeries& series_;
  std::unique_ptr<LineCells> cells_ = std::make_unique<LineCells>();
  std::unique_ptr<LineCells> header_cells_ = std::make_unique<LineCells>();
  bool in_data_ = false;
  int cell_count_ = 0;
  int first_data_line_ = 0;
  std::string last_header_;  // the last header line before the data, as read
  int last_header_line_ = 0;
  int first_row_beyond_ = 0;    // the line of the first data row beyond what kav reads
  int decimal_comma_line_ = 0;  // the first line with two numbers if decimal commas were read
};

std::optional<ImportProblem> TableReader::run() {
  series_ = ImportedSeries{};
  for (;;) {
    const TableLines::Status status = lines_.next_line();
    if (status == TableLines::Status::end) break;
    if (status == TableLines::Status::read_error) return ImportProblem{-1, 0, "read error"};
    if (status == TableLines::Status::too_long) {
      return ImportProblem{lines_.line_number(), 1,
                           "line longer than " + std::to_string(TableLines::LINE_CAPACITY) + " bytes"};
    }
    const std::string_view line = lines_.text();
    const std::size_t start = first_non_blank(line);
    if (start == line.size()) continue;  // a blank line
    const std::optional<ImportProblem> problem =
        in_data_ ? data_row(line, lines_.line_number()) : before_data(line, lines_.line_number());
    if (problem) return problem;
  }
  if (!in_data_) {
    std::string message = "no data rows: no line holds two numbers";
    if (decimal_comma_line_ > 0) {
      message +=
          " (line " + std::to_string(decimal_comma_line_) +
          " would with decimal commas, which are read only where semicolons or tabs separate the cells)";
    }
    return ImportProblem{0, 0, message};
  }
  if (first_row_beyond_ > 0) {
    return ImportProblem{first_row_beyond_, 1,
                         std::to_string(series_.rows) + " data rows, and kav reads at most " +
                             std::to_string(MAX_POINTS) + " pairs (--first " + std::to_string(MAX_POINTS) +
                             " takes the first " + std::to_string(MAX_POINTS) + " rows)"};
  }
  return std::nullopt;
}

std::optional<ImportProblem> TableReader::before_data(std::string_view line, int line_number) {
  if (is_comment_mark(line[first_non_blank(line)])) {
    ++series_.comment_lines;
    return std::nullopt;
  }
  // The first data row: two numbers under the delimiter given, or under the
  // first delimiter that shows them.
  static constexpr Delimiter CANDIDATES[] = {Delimiter::tab, Delimiter::semicolon, Delimiter::comma,
                                             Delimiter::blanks};
  bool found = false;
  for (const Delimiter candidate : CANDIDATES) {
    if (options_.delimiter && *options_.delimiter != candidate) continue;
    if (cells_->split(line, candidate) != LineCells::Status::split) continue;
    if (count_numbers(*cells_, candidate) >= 2) {
      series_.delimiter = candidate;
      found = true;
      break;
    }
  }
  if (!found) {
    // Numbers with decimal commas between blanks or commas are not read;
    // the first line that holds them is named if nothing else is found.
    if (decimal_comma_line_ == 0 && !options_.delimiter &&
        cells_->split(line, Delimiter::blanks) == LineCells::Status::split) {
      int numbers = 0;
      for (int i = 0; i < cells_->count(); ++i) {
        if (is_table_number((*cells_)[i].text, true)) ++numbers;
      }
      if (numbers >= 2) decimal_comma_line_ = line_number;
    }
    ++series_.header_lines;
    last_header_.assign(line);
    last_header_line_ = line_number;
    return std::nullopt;
  }

  in_data_ = true;
  cell_count_ = cells_->count();
  first_data_line_ = line_number;
  if (std::optional<ImportProblem> problem = choose_columns(line_number)) return problem;

  // A "header" just before with the same cells and a number among them is a
  // first row of numbers with a fault in it: it is read as data.
  if (last_header_line_ > 0 &&
      header_cells_->split(last_header_, series_.delimiter) == LineCells::Status::split &&
      header_cells_->count() == cell_count_ && count_numbers(*header_cells_, series_.delimiter) > 0) {
    --series_.header_lines;
    const std::string suspect = last_header_;
    if (std::optional<ImportProblem> problem = data_row(suspect, last_header_line_)) return problem;
  }
  return data_row(line, line_number);
}

std::optional<ImportProblem> TableReader::resolve_column(const ColumnName& choice, int line_number,
                                                         int& column, std::string& name) {
  if (choice.number > 0) {
    if (choice.number > cell_count_) {
      return ImportProblem{line_number, 1,
                           "--columns names column " + std::to_string(choice.number) +
                               ", but the first data row has " + plural(cell_count_, "cell", "cells")};
    }
    column = choice.number;
    return std::nullopt;
  }
  if (last_header_line_ == 0) {
    return ImportProblem{line_number, 1,
                         "--columns names " + quoted(choice.name) + ", but there is no header line"};
  }
  // An exact match first, then one that ignores case.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < header_cells_->count(); ++i) {
      const std::string_view text = (*header_cells_)[i].text;
      bool equal = text == choice.name;
      if (pass == 1) {
        equal =
            text.size() == choice.name.size() &&
            std::equal(text.begin(), text.end(), choice.name.begin(), [](char a, char b) {
              return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
            });
      }
      if (equal) {
        column = i + 1;
        name = text;
        return std::nullopt;
      }
    }
  }
  return ImportProblem{last_header_line_, 1,
                       "no column named " + quoted(choice.name) + " in the header line"};
}

std::optional<ImportProblem> TableReader::choose_columns(int line_number) {
  // The header's cells under the data's delimiter name the columns.
  const bool have_header = last_header_line_ > 0 &&
                           header_cells_->split(last_header_, series_.delimiter) == LineCells::Status::split;
  if (!have_header) last_header_line_ = 0;
  if (options_.t_column) {
    if (auto problem = resolve_column(*options_.t_column, line_number, series_.t_column, series_.t_name)) {
      return problem;
    }
    if (auto problem = resolve_column(*options_.x_column, line_number, series_.x_column, series_.x_name)) {
      return problem;
    }
    if (series_.t_column == series_.x_column) {
      return ImportProblem{
          line_number, 1, "--columns names column " + std::to_string(series_.t_column) + " for both T and X"};
    }
  } else {
    const bool decimal_comma = allows_decimal_comma(series_.delimiter);
    for (int i = 0; i < cells_->count() && series_.x_column == 0; ++i) {
      if (!is_table_number((*cells_)[i].text, decimal_comma)) continue;
      (series_.t_column == 0 ? series_.t_column : series_.x_column) = i + 1;
    }
  }
  if (have_header) {
    if (series_.t_name.empty() && series_.t_column <= header_cells_->count()) {
      series_.t_name = (*header_cells_)[series_.t_column - 1].text;
    }
    if (series_.x_name.empty() && series_.x_column <= header_cells_->count()) {
      series_.x_name = (*header_cells_)[series_.x_column - 1].text;
    }
  }
  return std::nullopt;
}

std::optional<ImportProblem> TableReader::data_row(std::string_view line, int line_number) {
  const char mark = line[first_non_blank(line)];
  if (is_comment_mark(mark) && !(mark == ';' && series_.delimiter == Delimiter::semicolon)) {
    ++series_.comment_lines;
    return std::nullopt;
  }
  ++series_.rows;
  const std::int32_t limit = options_.first_rows > 0 ? options_.first_rows : MAX_POINTS;
  if (series_.rows > limit) {
    // Rows beyond what is taken are only counted.
    if (options_.first_rows == 0 && first_row_beyond_ == 0) first_row_beyond_ = line_number;
    return std::nullopt;
  }

  switch (cells_->split(line, series_.delimiter)) {
    case LineCells::Status::split:
      break;
    case LineCells::Status::open_quote:
      return ImportProblem{line_number, cells_->problem_column(), "a quote that is not closed on its line"};
    case LineCells::Status::too_many_cells:
      return ImportProblem{line_number, cells_->problem_column(),
                           "more than " + std::to_string(LineCells::CELL_CAPACITY) + " cells"};
  }
  if (cells_->count() != cell_count_) {
    // An empty cell is the likeliest cause (a stray delimiter): it is shown.
    const bool missing = cells_->count() < cell_count_;
    int column = missing ? cells_->end_column() : (*cells_)[cell_count_].column;
    std::string what = missing ? "missing cell" : "extra cell";
    for (int i = 0; i < cells_->count() && series_.delimiter != Delimiter::blanks; ++i) {
      if (!(*cells_)[i].text.empty() || (*cells_)[i].quoted) continue;
      column = (*cells_)[i].column;
      what = "empty cell in column " + std::to_string(i + 1);
      break;
    }
    return ImportProblem{line_number, column,
                         what + ": this row has " + plural(cells_->count(), "cell", "cells") +
                             ", the first data row (line " + std::to_string(first_data_line_) + ") has " +
                             std::to_string(cell_count_)};
  }
  const std::int32_t index = series_.count;
  const bool decimal_comma = allows_decimal_comma(series_.delimiter);
  const int columns[2] = {series_.t_column, series_.x_column};
  TableNumber* destinations[2] = {&series_.t[index], &series_.x[index]};
  for (int k = 0; k < 2; ++k) {
    const Cell& cell = (*cells_)[columns[k] - 1];
    *destinations[k] = read_table_number(cell.text, decimal_comma);
    if (destinations[k]->status != TableNumber::Status::number) {
      return ImportProblem{line_number, cell.column,
                           cell_message(*destinations[k], cell.text, columns[k], series_.delimiter)};
    }
  }
  series_.line[index] = line_number;
  series_.count = index + 1;
  return std::nullopt;
}

}  // namespace

std::optional<ImportProblem> import_table(TableLines& lines, const ImportOptions& options,
                                          ImportedSeries& series) {
  TableReader reader(lines, options, series);
  return reader.run();
}

DuplicateTimes find_duplicate_times(const ImportedSeries& series) {
  DuplicateTimes result;
  // Indexes ordered by t, then by line, so that equal values sit together.
  std::unique_ptr<int[]> order = std::make_unique<int[]>(static_cast<std::size_t>(series.count));
  for (int i = 0; i < series.count; ++i) order[static_cast<std::size_t>(i)] = i;
  std::sort(order.get(), order.get() + series.count, [&series](int a, int b) {
    if (series.t[a].value != series.t[b].value) return series.t[a].value < series.t[b].value;
    return a < b;
  });
  for (int k = 1; k < series.count; ++k) {
    const int previous = order[static_cast<std::size_t>(k - 1)];
    const int current = order[static_cast<std::size_t>(k)];
    if (series.t[previous].value != series.t[current].value) continue;
    const bool new_value =
        k == 1 || series.t[order[static_cast<std::size_t>(k - 2)]].value != series.t[current].value;
    if (!new_value) continue;
    ++result.count;
    // The pair that comes first in the table is the one to show.
    if (result.first_line == 0 || series.line[previous] < result.first_line) {
      result.first_line = series.line[previous];
      result.second_line = series.line[current];
      result.text = series.t[previous].text();
    }
  }
  return result;
}

}  // namespace kav::import
