// SPDX-License-Identifier: MIT
#include "import/table_reader.h"

#include "import/number_cause.h"

namespace kav::import::detail {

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

std::string cell_message(const TableNumber& number, std::string_view cell, int column_number,
                         Delimiter delimiter) {
  const std::string where = " in column " + std::to_string(column_number);
  switch (number.status) {
    // A usable number has no wording of its own and gets the general one after the switch.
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
  // Indexed by the value of TimeUnit, so the entries must keep the order of that enum.
  static constexpr std::int64_t SECONDS_PER_UNIT[] = {1, 60, 3600, 86400};
  const std::int64_t per_unit = SECONDS_PER_UNIT[static_cast<int>(unit)];
  std::string text = span.negative ? "-" : "";
  // The remainder in nanoseconds stays below a day's, 8.64e13.
  const auto d = static_cast<std::uint64_t>(per_unit) * 1000000000u;
  const std::string whole = std::to_string(span.seconds / per_unit);
  text += whole;
  // Long division in whole nanoseconds, one decimal digit per turn. With minutes, 90 s give the
  // whole part 1 and a remainder of 30e9; times ten and divided by d = 60e9 that is 5, hence
  // "1.5".
  auto remainder = static_cast<std::uint64_t>(span.seconds % per_unit) * 1000000000u +
                   static_cast<std::uint64_t>(span.nanoseconds);
  if (remainder == 0) return text;
  text += '.';
  // Zeros before the first other digit don't count as significant. One second in days starts
  // 0.0000115, and its 17 digits are counted from the first 1. Digits beyond the limit are cut,
  // not rounded.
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
bool TableReader::is_comment(int line) const {
  const std::string_view text = text_.line(line);
  const std::size_t start = first_non_blank(text);
  return start < text.size() && is_comment_mark(text[start]);
}

bool TableReader::is_data_comment(int line) const {
  const std::string_view text = text_.line(line);
  const std::size_t start = first_non_blank(text);
  if (start == text.size() || !is_comment_mark(text[start])) return false;
  // Between semicolons, a line such as ";5;6" is a row whose first cell is empty, not a comment.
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
  // A line that can't be split counts as having no numeric column. The columns reported through
  // first and second count from 1; either pointer may be null, and its target stays untouched when
  // the line has too few numeric cells.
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

}  // namespace kav::import::detail
