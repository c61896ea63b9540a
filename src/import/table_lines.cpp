// SPDX-License-Identifier: MIT
// Walking a table's lines past blanks and comments; the cell tests the
// stages share.
#include "import/table_lines.h"

#include "import/number_cause.h"
#include "import/stamp_cells.h"
#include "import/table_number.h"
#include "import/thousands_separators.h"

namespace kav::import::detail {

bool is_numeric_cell(std::string_view cell, Delimiter delimiter) {
  const bool decimal_comma = allows_decimal_comma(delimiter);
  return is_table_number(cell, decimal_comma) || stamp_kind(cell) != StampKind::none ||
         (decimal_comma && read_grouped_number(cell, DecimalMark::comma).grouped) ||
         read_grouped_number(cell, DecimalMark::point).grouped;
}

bool is_missing_cell(const Cell& cell) {
  return cell.text.empty() || (!cell.quoted && is_missing_value(cell.text));
}

int numeric_columns(std::string_view line, Delimiter delimiter, LineCells& cells, int* first, int* second) {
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

namespace {

enum class LineStart { blank, comment, other };

// What a line is by its first character past blanks: the comment tests and
// next_significant each read the line once through this. Among the rows
// (`in_data`) a ';' under the semicolon delimiter starts a row, not a comment.
LineStart line_start(std::string_view text, bool in_data, Delimiter delimiter) {
  const std::size_t start = first_non_blank(text);
  if (start == text.size()) return LineStart::blank;
  if (!is_comment_mark(text[start])) return LineStart::other;
  if (in_data && text[start] == ';' && delimiter == Delimiter::semicolon) return LineStart::other;
  return LineStart::comment;
}

}  // namespace

bool TableLines::is_comment(int line) const {
  return line_start(text_.line(line), false, delimiter_) == LineStart::comment;
}

bool TableLines::is_data_comment(int line) const {
  return line_start(text_.line(line), true, delimiter_) == LineStart::comment;
}

int TableLines::next_significant(int line, bool in_data) const {
  for (int next = line + 1; next <= text_.line_count(); ++next) {
    if (line_start(text_.line(next), in_data, delimiter_) == LineStart::other) return next;
  }
  return 0;
}

}  // namespace kav::import::detail
