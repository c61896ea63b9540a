// SPDX-License-Identifier: MIT
// Numbers written with their digits grouped in threes, and which reading a
// column's numbers take.
//
// Under a decimal comma ("26,5"), a point, an apostrophe, a blank or a thin
// or no-break space between groups of three digits is a thousands
// separator: "1.000" is 1000, "12.345.678,5" is 12345678.5, "1'000" 1000.
// Under a decimal point, a comma (or the same others) is: "1,000.5" is
// 1000.5. The first group has one to three digits, every later one three,
// all separated alike, then optionally the decimal part; no exponent.
//
// "1.000" under a comma and "1,000" under a point could as well be a
// decimal number (1.000): where a column writes only such numbers, the
// reading is certain only when the table writes its decimal mark somewhere
// ("26,5"); where the same column also writes the separator as a decimal
// mark ("2.5" beside "1.000"), both readings are plausible and the column
// is refused, naming both.
//
// Where nothing tells, the refusal says which --decimal-mark reads which.
//
// Example: a decimal-comma column "995", "1.000", "1.005" with "26,5" in
// another column reads 995, 1000, 1005; alone, it is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/capacity.h"
#include "import/kept_cell.h"

namespace kav::import {

enum class DecimalMark { point, comma };

// "point", "comma" (as --decimal-mark names them).
std::string_view decimal_mark_name(DecimalMark mark);
std::optional<DecimalMark> decimal_mark_from(std::string_view name);

// A cell read with digit grouping under the decimal mark.
struct GroupedNumber {
  bool grouped = false;  // digits in groups of three with a thousands separator
  // The separator could as well be a decimal mark of the other kind: one
  // point (comma) before exactly three digits and no decimal part.
  bool could_be_decimal = false;
  std::string_view separator;  // as written: ".", ",", "'", " ", "\u2009", ...
  // grouped: the number without its separators, a point for the decimal
  // mark, as read_table_number takes it ("12345678.5"). Only the first
  // `length` characters are written: the importer reads every cell this way
  // several times, and clearing the whole buffer each time cost more than
  // the reading.
  char digits[VALUE_FIELD_CAPACITY];
  int length = 0;

  std::string_view text() const { return {digits, static_cast<std::size_t>(length)}; }
};

GroupedNumber read_grouped_number(std::string_view cell, DecimalMark mark);

// Whether the cell writes the decimal mark as one: "26,5" or "1.000,5"
// under a comma, "2.5" or "1,000.5" under a point.
bool writes_decimal_mark(std::string_view cell, DecimalMark mark);

// What a column's cells say about digit grouping, one cell at a time.
class GroupingColumn {
 public:
  explicit GroupingColumn(DecimalMark mark) : mark_(mark) {}

  void add(std::string_view cell, int line);

  // A cell of the column writes the decimal mark (writes_decimal_mark).
  bool shows_mark() const { return shows_mark_; }

  struct Decision {
    bool grouped = false;  // read the column's cells with read_grouped_number
    std::string problem;   // the refusal: both readings named
    int line = 0;          // the line it points at
  };
  // `table_shows_mark`: some cell of the table writes the decimal mark.
  Decision decide(bool table_shows_mark) const;

 private:
  struct Shown : KeptCell {
    bool could_be_decimal = false;
  };
  DecimalMark mark_;
  bool shows_mark_ = false;
  bool certainly_grouped_ = false;  // a cell that only grouping reads ("12.345.678")
  Shown grouped_;                   // the first grouped cell that could be decimal, or else the first grouped
  Shown other_decimal_;             // the first cell that writes the separator as a decimal mark ("2.5")
};

}  // namespace kav::import
