#include "import/table_import.h"

#include <algorithm>
#include <memory>

#include "import/decimal_offset.h"
#include "import/iso_time.h"
#include "import/json_line.h"
#include "import/number_cause.h"
#include "import/precision_check.h"
#include "import/row_selection.h"
#include "series/decimal_conversion.h"

namespace kav::import {

std::string_view time_unit_name(TimeUnit unit) {
  switch (unit) {
    case TimeUnit::seconds:
      return "s";
    case TimeUnit::minutes:
      return "min";
    case TimeUnit::hours:
      return "h";
    case TimeUnit::days:
      return "d";
  }
  return "s";
}

namespace {

// Rows read at most; a longer table is refused (kav reads 512 pairs).
constexpr std::int32_t ROW_CAPACITY = 1000000;

bool allows_decimal_comma(Delimiter delimiter) {
  return delimiter == Delimiter::semicolon || delimiter == Delimiter::tab;
}

std::size_t first_non_blank(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i;
}

bool is_blank_line(std::string_view line) {
  return first_non_blank(line) == line.size();
}

bool is_comment_mark(char c) {
  return c == '#' || c == '%' || c == ';' || c == '!';
}

bool has_digit(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) { return lower(p) == lower(q); });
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

bool is_index_name(std::string_view name) {
  static constexpr std::string_view NAMES[] = {"",   "index", "idx", "#",   "no",        "no.",
                                               "nr", "n",     "i",   "row", "unnamed: 0"};
  return std::any_of(std::begin(NAMES), std::end(NAMES),
                     [name](std::string_view known) { return equal_ignoring_case(name, known); });
}

// The message for a cell of a chosen column that is not a usable number.
std::string cell_message(const TableNumber& number, std::string_view cell, int column_number,
                         Delimiter delimiter) {
  const std::string where = " in column " + std::to_string(column_number);
  switch (number.status) {
    case TableNumber::Status::number:
      break;
    case TableNumber::Status::empty:
      return "empty cell" + where +
             ": kav would read no value there and pair every later value wrongly (--drop-missing drops the "
             "row)";
    case TableNumber::Status::not_a_number: {
      const std::string cause = likely_cause(cell, allows_decimal_comma(delimiter));
      return "not a number" + where + ": " + quoted(cell) + (cause.empty() ? "" : " (" + cause + ")");
    }
    case TableNumber::Status::not_finite:
      return "not a finite number" + where + ": " + quoted(cell) +
             " (kav reads only finite numbers; --drop-missing drops the row)";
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

// Seconds (or the unit) between two stamps as decimal text: exact for
// seconds, 17 significant digits otherwise.
std::string time_text(const TimeSpan& span, TimeUnit unit) {
  static constexpr std::int64_t SECONDS_PER_UNIT[] = {1, 60, 3600, 86400};
  const std::int64_t per_unit = SECONDS_PER_UNIT[static_cast<int>(unit)];
  std::string text = span.negative ? "-" : "";
  // The remainder in nanoseconds stays below a day's, 8.64e13.
  const auto d = static_cast<std::uint64_t>(per_unit) * 1000000000u;
  const std::string whole = std::to_string(span.seconds / per_unit);
  text += whole;
  auto remainder = static_cast<std::uint64_t>(span.seconds % per_unit) * 1000000000u +
                   static_cast<std::uint64_t>(span.nanoseconds);
  if (remainder == 0) return text;
  text += '.';
  int significant = whole == "0" ? 0 : static_cast<int>(whole.size());
  while (remainder != 0 && significant < 17) {
    remainder *= 10;
    const auto digit = static_cast<char>('0' + remainder / d);
    remainder %= d;
    text += digit;
    if (significant > 0 || digit != '0') ++significant;
  }
  return text;
}

// One row's chosen cells, from a table line or a JSON object.
struct RowCells {
  Cell t, x;
  bool t_missing = false, x_missing = false;  // no key (JSON) or null
};

// A row as stored for the selection: its line, its values as kav reads
// them, and the texts written (an arena holds them).
struct StoredRow {
  int line = 0;
  float t = 0.0f, x = 0.0f;
  long double t_exact = 0.0L;
  std::uint32_t t_text = 0, x_text = 0, t_cell = 0;
  std::uint16_t t_length = 0, x_length = 0, t_cell_length = 0;
};

class TableReader {
 public:
  TableReader(const TableText& text, const ImportOptions& options, ImportedSeries& series)
      : text_(text), options_(options), series_(series) {}

  std::optional<ImportProblem> run();

 private:
  bool is_comment(int line) const;
  bool is_data_comment(int line) const;
  // The next line after `line` that is neither blank nor a comment, or 0.
  int next_significant(int line, bool in_data) const;
  // Columns holding a number or a time stamp in the line, under the delimiter.
  int numeric_columns(std::string_view line, Delimiter delimiter, LineCells& cells, int* first,
                      int* second) const;
  bool is_numeric_cell(std::string_view cell, Delimiter delimiter) const;
  std::optional<ImportProblem> find_table();
  std::optional<ImportProblem> no_table_problem() const;
  std::optional<ImportProblem> read_header();
  std::optional<ImportProblem> choose_columns();
  std::optional<ImportProblem> resolve_column(const ColumnName& choice, int& column, std::string& name);
  bool counts_as_index(int column);
  std::optional<ImportProblem> read_rows();
  std::optional<ImportProblem> row_cells(int line, RowCells& cells, bool& trailer);
  std::optional<ImportProblem> store_row(int line, const RowCells& cells);
  std::optional<ImportProblem> read_json_header();
  std::optional<ImportProblem> take_rows();

  std::uint32_t keep(std::string_view text) {
    const auto at = static_cast<std::uint32_t>(arena_.size());
    arena_.append(text);
    return at;
  }
  std::string_view kept(std::uint32_t at, std::uint16_t length) const {
    return std::string_view(arena_).substr(at, length);
  }

  const TableText& text_;
  const ImportOptions& options_;
  ImportedSeries& series_;
  std::unique_ptr<LineCells> cells_ = std::make_unique<LineCells>();
  std::unique_ptr<LineCells> header_cells_ = std::make_unique<LineCells>();
  std::unique_ptr<LineCells> units_cells_ = std::make_unique<LineCells>();
  JsonLine json_;
  std::vector<std::string> json_keys_;
  int search_after_ = 0;  // lines up to this one are skipped unread
  int start_ = 0;         // the first row's line
  int rows_from_ = 0;     // where rows are read: the first row, or a line before it with a fault
  int cell_count_ = 0;    // cells of the first row
  bool first_row_is_header_ = false;
  bool t_is_time_ = false;
  std::optional<TimeStamp> origin_;
  std::vector<StoredRow> rows_;
  std::string arena_;
  std::int32_t rows_counted_only_ = 0;
  int trailer_from_ = 0;  // the first line of a trailer, once found
};

bool TableReader::is_comment(int line) const {
  const std::string_view text = text_.line(line);
  const std::size_t start = first_non_blank(text);
  return start < text.size() && is_comment_mark(text[start]);
}

bool TableReader::is_data_comment(int line) const {
  const std::string_view text = text_.line(line);
  const std::size_t start = first_non_blank(text);
  if (start == text.size() || !is_comment_mark(text[start])) return false;
  return !(text[start] == ';' && series_.delimiter == Delimiter::semicolon);
}

int TableReader::next_significant(int line, bool in_data) const {
  for (int next = line + 1; next <= text_.line_count(); ++next) {
    if (is_blank_line(text_.line(next))) continue;
    if (in_data ? is_data_comment(next) : is_comment(next)) continue;
    return next;
  }
  return 0;
}

bool TableReader::is_numeric_cell(std::string_view cell, Delimiter delimiter) const {
  return is_table_number(cell, allows_decimal_comma(delimiter)) || is_time_stamp(cell);
}

int TableReader::numeric_columns(std::string_view line, Delimiter delimiter, LineCells& cells, int* first,
                                 int* second) const {
  if (cells.split(line, delimiter) != LineCells::Status::split) return 0;
  int count = 0;
  for (int i = 0; i < cells.count(); ++i) {
    if (!is_numeric_cell(cells[i].text, delimiter)) continue;
    if (count == 0 && first) *first = i + 1;
    if (count == 1 && second) *second = i + 1;
    ++count;
  }
  return count;
}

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
  if (text_.has_nul()) {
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
  // is shown.
  for (const int line : header) {
    if (units_cells_->split(text_.line(line), series_.delimiter) != LineCells::Status::split ||
        units_cells_->count() < first) {
      continue;
    }
    if (is_numeric_cell((*units_cells_)[first - 1].text, series_.delimiter) ||
        (units_cells_->count() >= second &&
         is_numeric_cell((*units_cells_)[second - 1].text, series_.delimiter))) {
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
        column = i + 1;
        name = text;
        return std::nullopt;
      }
    }
  }
  return ImportProblem{series_.names_line, 1,
                       "no column named " + quoted(choice.name) + " in the header line"};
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
    if (series_.names_line > 0 && !series_.numeric_header && from < header_cells_->count() &&
        is_index_name((*header_cells_)[from].text) && is_table_number((*cells_)[from].text, false)) {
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
    if (series_.t_name.empty() && series_.t_column <= header_cells_->count()) {
      series_.t_name = (*header_cells_)[series_.t_column - 1].text;
    }
    if (series_.x_name.empty() && series_.x_column <= header_cells_->count()) {
      series_.x_name = (*header_cells_)[series_.x_column - 1].text;
    }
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
    series_.reason = "the first two keys of numbers";
  }
  if (auto problem = choose_columns()) return problem;
  series_.t_name = json_keys_[static_cast<std::size_t>(series_.t_column - 1)];
  series_.x_name = json_keys_[static_cast<std::size_t>(series_.x_column - 1)];
  return std::nullopt;
}

std::optional<ImportProblem> TableReader::row_cells(int line, RowCells& row, bool& trailer) {
  trailer = false;
  if (series_.json_lines) {
    if (!json_.parse(text_.line(line))) return ImportProblem{line, json_.problem_column, json_.problem};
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
    int column = missing ? cells_->end_column() : (*cells_)[cell_count_].column;
    std::string what = missing ? "missing cell" : "extra cell";
    for (int i = 0; i < cells_->count() && series_.delimiter != Delimiter::blanks; ++i) {
      if (!(*cells_)[i].text.empty() || (*cells_)[i].quoted) continue;
      column = (*cells_)[i].column;
      what = "empty cell in column " + std::to_string(i + 1);
      break;
    }
    return ImportProblem{line, column,
                         what + ": this row has " + plural(cells_->count(), "cell", "cells") +
                             ", the first data row (line " + std::to_string(start_) + ") has " +
                             std::to_string(cell_count_)};
  }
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
      return ImportProblem{line, row.t.column,
                           "not a time stamp in column " + std::to_string(series_.t_column) + ": " +
                               quoted(row.t.text) + " (the column starts with time stamps)"};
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

std::optional<ImportProblem> TableReader::read_rows() {
  const bool only_first = options_.first_rows > 0 && !options_.range_low && options_.every == 0;
  RowCells row;
  for (int line = rows_from_; line > 0; line = next_significant(line, true)) {
    if (line != rows_from_ && is_data_comment(line)) continue;
    bool trailer = false;
    if (only_first && series_.rows >= options_.first_rows) {
      // Rows beyond what is taken are only counted.
      if (has_digit(text_.line(line))) {
        ++series_.rows;
        ++rows_counted_only_;
      } else {
        ++series_.trailer_lines;
      }
      continue;
    }
    row = RowCells{};
    if (auto problem = row_cells(line, row, trailer)) return problem;
    if (trailer) {
      ++series_.trailer_lines;
      continue;
    }
    ++series_.rows;
    if (auto problem = store_row(line, row)) return problem;
  }
  // Comments inside the data.
  for (int line = rows_from_; line <= text_.line_count(); ++line) {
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
    series_.x[k] = read_table_number(kept(row.x_text, row.x_length), false);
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
  if (rows_.empty() && rows_counted_only_ == 0) {
    return ImportProblem{0, 0,
                         "no rows left: all " + plural(series_.dropped, "row lacks", "rows lack") +
                             " a value (--drop-missing)"};
  }
  return take_rows();
}

}  // namespace

std::optional<ImportProblem> import_table(int fd, const ImportOptions& options, ImportedSeries& series) {
  const std::unique_ptr<TableText> text = std::make_unique<TableText>();
  switch (text->load(fd)) {
    case TableText::Status::loaded:
      break;
    case TableText::Status::read_error:
      return ImportProblem{-1, 0, "read error"};
    case TableText::Status::too_large:
      return ImportProblem{0, 0,
                           "larger than " + std::to_string(TableText::BYTE_CAPACITY >> 20) +
                               " MiB: kav reads 512 pairs; export the part you need"};
    case TableText::Status::line_too_long:
      return ImportProblem{text->problem_line(), text->problem_column(),
                           "line longer than " + std::to_string(TableText::LINE_CAPACITY) + " bytes"};
    case TableText::Status::bad_encoding:
      return ImportProblem{
          text->problem_line(), text->problem_column(),
          "not UTF-16 text here (an unpaired surrogate or an odd last byte), though the file "
          "starts with a UTF-16 byte-order mark"};
  }
  TableReader reader(*text, options, series);
  return reader.run();
}

DuplicateTimes find_duplicate_times(const ImportedSeries& series) {
  DuplicateTimes result;
  std::vector<long double> exact(static_cast<std::size_t>(series.count));
  for (int i = 0; i < series.count; ++i) {
    exact[static_cast<std::size_t>(i)] = written_value(series.t[i].text());
  }
  // Indexes ordered by t, then by line, so that equal values sit together.
  std::vector<int> order(static_cast<std::size_t>(series.count));
  for (int i = 0; i < series.count; ++i) order[static_cast<std::size_t>(i)] = i;
  const auto value = [&exact](int i) { return exact[static_cast<std::size_t>(i)]; };
  std::sort(order.begin(), order.end(), [&value](int a, int b) {
    if (value(a) != value(b)) return value(a) < value(b);
    return a < b;
  });
  for (std::size_t k = 1; k < order.size(); ++k) {
    const int previous = order[k - 1];
    const int current = order[k];
    if (value(previous) != value(current)) continue;
    const bool new_value = k == 1 || value(order[k - 2]) != value(current);
    if (!new_value) continue;
    ++result.count;
    // The pair that comes first in the table is the one to show.
    if (result.first_line == 0 || series.line[previous] < result.first_line) {
      result.first_line = series.line[previous];
      result.second_line = series.line[current];
      const auto at = static_cast<std::size_t>(previous);
      result.text =
          at < series.t_cells.size() ? std::string_view(series.t_cells[at]) : series.t[previous].text();
    }
  }
  return result;
}

}  // namespace kav::import
