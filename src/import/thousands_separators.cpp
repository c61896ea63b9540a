// SPDX-License-Identifier: MIT
#include "import/thousands_separators.h"

#include <algorithm>

#include "import/ascii_text.h"
#include "import/table_number.h"

namespace kav::import {

namespace {

char decimal_character(DecimalMark mark) {
  return mark == DecimalMark::comma ? ',' : '.';
}

// The separators that may group digits under the mark: the other mark's
// character, an apostrophe, a blank, and the no-break, narrow no-break and
// thin spaces of Unicode.
bool separator_at(std::string_view cell, std::size_t at, DecimalMark mark, std::string_view& separator) {
  static constexpr std::string_view WIDE[] = {"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};
  if (at >= cell.size()) return false;
  const char c = cell[at];
  if (c == (mark == DecimalMark::comma ? '.' : ',') || c == '\'' || c == ' ') {
    separator = cell.substr(at, 1);
    return true;
  }
  for (const std::string_view wide : WIDE) {
    if (cell.substr(at, wide.size()) == wide) {
      separator = wide;
      return true;
    }
  }
  return false;
}

bool three_digits(std::string_view cell, std::size_t at) {
  return at + 3 <= cell.size() && is_digit(cell[at]) && is_digit(cell[at + 1]) && is_digit(cell[at + 2]);
}

}  // namespace

std::string_view decimal_mark_name(DecimalMark mark) {
  return mark == DecimalMark::comma ? "comma" : "point";
}

std::optional<DecimalMark> decimal_mark_from(std::string_view name) {
  for (const DecimalMark mark : {DecimalMark::point, DecimalMark::comma}) {
    if (name == decimal_mark_name(mark)) return mark;
  }
  return std::nullopt;
}

namespace {

// Reads the cell's groups into `number` (its digits and length); true when
// the whole cell is a grouped number.
bool read_groups(std::string_view cell, DecimalMark mark, GroupedNumber& number) {
  // The digits are copied as they are read; a text longer than kav reads is no number.
  int length = 0;
  const auto put = [&](char c) {
    if (length < VALUE_FIELD_CAPACITY) number.digits[length] = c;
    ++length;
  };
  std::size_t i = 0;
  if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) put(cell[i++]);
  // The first group: one to three digits, not a leading zero ("0.001" is no grouping).
  const std::size_t first = i;
  while (i < cell.size() && is_digit(cell[i])) put(cell[i++]);
  if (i == first || i - first > 3 || cell[first] == '0') return false;
  std::string_view separator;
  if (!separator_at(cell, i, mark, separator)) return false;
  int groups = 0;
  while (cell.substr(i, separator.size()) == separator && three_digits(cell, i + separator.size())) {
    i += separator.size();
    for (int k = 0; k < 3; ++k) put(cell[i++]);
    ++groups;
  }
  bool decimals = false;
  if (i < cell.size() && cell[i] == decimal_character(mark)) {
    decimals = true;
    put('.');
    ++i;
    while (i < cell.size() && is_digit(cell[i])) put(cell[i++]);
  }
  if (groups == 0 || i != cell.size() || length > VALUE_FIELD_CAPACITY) return false;
  number.separator = separator;
  number.could_be_decimal = groups == 1 && !decimals && separator.size() == 1 &&
                            separator[0] == (mark == DecimalMark::comma ? '.' : ',');
  number.length = length;
  return true;
}

}  // namespace

GroupedNumber read_grouped_number(std::string_view cell, DecimalMark mark) {
  // One named result, so that it is built in place; a cell that is no
  // grouped number leaves it as it starts (not grouped, no separator, no digits).
  GroupedNumber number;
  number.grouped = read_groups(cell, mark, number);
  return number;
}

bool writes_decimal_mark(std::string_view cell, DecimalMark mark) {
  const char decimal = decimal_character(mark);
  if (cell.find(decimal) == std::string_view::npos) return false;
  const GroupedNumber grouped = read_grouped_number(cell, mark);
  if (grouped.grouped) return grouped.text().find('.') != std::string_view::npos;
  return is_table_number(cell, mark == DecimalMark::comma);
}

void GroupingColumn::add(std::string_view cell, int line) {
  // Once shown the mark stays shown: the test is spared for the cells after.
  if (!shows_mark_ && writes_decimal_mark(cell, mark_)) shows_mark_ = true;
  const GroupedNumber number = read_grouped_number(cell, mark_);
  if (number.grouped) {
    if (!number.could_be_decimal) certainly_grouped_ = true;
    if (grouped_.line == 0 || (!grouped_.could_be_decimal && number.could_be_decimal)) {
      grouped_.keep(cell, line);
      grouped_.could_be_decimal = number.could_be_decimal;
    }
    return;
  }
  // The separator written as a decimal mark: "2.5" under a comma.
  const char other = mark_ == DecimalMark::comma ? '.' : ',';
  if (other_decimal_.line == 0 && cell.find(other) != std::string_view::npos &&
      is_table_number(cell, other == ',')) {
    other_decimal_.keep(cell, line);
  }
}

GroupingColumn::Decision GroupingColumn::decide(bool table_shows_mark) const {
  Decision decision;
  if (grouped_.line == 0) return decision;
  decision.line = grouped_.line;
  const std::string cell =
      "\"" + std::string(grouped_.text()) + "\" (line " + std::to_string(grouped_.line) + ")";
  const std::string other = mark_ == DecimalMark::comma ? "\".\"" : "\",\"";
  const std::string other_cell =
      "\"" + std::string(other_decimal_.text()) + "\" (line " + std::to_string(other_decimal_.line) + ")";
  if (grouped_.could_be_decimal) {
    const GroupedNumber number = read_grouped_number(grouped_.text(), mark_);
    std::string as_decimal(grouped_.text());
    std::replace(as_decimal.begin(), as_decimal.end(), ',', '.');
    const std::string readings = cell + " reads as " + std::string(number.text()) + " with " + other +
                                 " between groups of thousands, or as " + as_decimal + " with " + other +
                                 " the decimal point";
    if (other_decimal_.line > 0) {
      decision.problem = readings + ", as in " + other_cell;
      return decision;
    }
    if (!certainly_grouped_ && !shows_mark_ && !table_shows_mark) {
      const DecimalMark other_mark = mark_ == DecimalMark::comma ? DecimalMark::point : DecimalMark::comma;
      decision.problem = readings + "; no number of the table is written with a decimal " +
                         std::string(decimal_mark_name(mark_)) + " that would tell: --decimal-mark " +
                         std::string(decimal_mark_name(mark_)) + " reads " + std::string(grouped_.text()) +
                         " as " + std::string(number.text()) + ", --decimal-mark " +
                         std::string(decimal_mark_name(other_mark)) + " as " + as_decimal;
      return decision;
    }
  } else if (other_decimal_.line > 0) {
    decision.problem = cell + " groups thousands with " + other + ", " + other_cell + " has " + other +
                       " as the decimal point: both readings in one column";
    return decision;
  }
  decision.line = 0;
  decision.grouped = true;
  return decision;
}

}  // namespace kav::import
