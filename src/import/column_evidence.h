// SPDX-License-Identifier: MIT
// The evidence stage: one pass over the rows before they are read, for what
// only a whole column tells.
//   - The order of its dates, where t holds dates other than ISO's: given by
//     --date-order, told by a day above 12, or refused (date_order.h).
//   - Whether its numbers group digits in threes, and under which decimal
//     mark (thousands_separators.h). The mark is the one a column writes
//     (a cell only that mark reads: "26,5", "2.5"), else the one the table
//     writes elsewhere, else, where semicolons separate the cells (as where
//     the comma is the decimal mark), a comma where one is written at all
//     ("3,000"); with commas or blanks between the cells, the point; and
//     --decimal-mark over all of these. Without a mark, a column whose
//     points (commas) could group thousands is refused, naming both
//     readings and the option that settles them.
//
// Example: under semicolons, "995;2,998", "1.000;3,000" read t = 995 and
// 1000 (the comma is the table's decimal mark, so the point groups
// thousands); "995;2", "1.000;3" are refused: "1.000" reads as 1000 or 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "import/date_order.h"
#include "import/imported_series.h"
#include "import/stamp_cells.h"
#include "import/thousands_separators.h"

namespace kav::import::detail {

// How the rows' t and x cells are read.
struct ColumnReading {
  StampKind t_kind = StampKind::none;
  DateOrder date_order = DateOrder::ymd;  // t_kind dated
  struct Grouping {
    bool grouped = false;  // cells with digit groups read by read_grouped_number under `mark`
    DecimalMark mark = DecimalMark::point;
  };
  Grouping t, x;
};

class ColumnEvidence {
 public:
  ColumnEvidence(StampKind t_kind, Delimiter delimiter, std::optional<DecimalMark> given_mark)
      : t_kind_(t_kind), delimiter_(delimiter), given_mark_(given_mark) {}

  // One row: its cells, and the t text (joined where the stamp spans cells).
  void add(const LineCells& cells, int line, std::string_view t, int x_column);

  // The reading of the columns, or the refusal (its column is the table
  // column, from 1, of the cell it points at); how the dates told their
  // order goes to the series' summary.
  std::optional<ImportProblem> decide(const ImportOptions& options, ImportedSeries& series,
                                      ColumnReading& reading) const;

 private:
  struct Marks {
    bool comma = false, point = false;  // a cell that only this mark reads
  };
  struct NumberColumn {
    GroupingColumn comma{DecimalMark::comma}, point{DecimalMark::point};
    Marks certain;
    void add(std::string_view cell, int line, bool decimal_comma);
  };
  std::optional<ImportProblem> decide_grouping(const NumberColumn& column, int table_column,
                                               ColumnReading::Grouping& grouping) const;

  StampKind t_kind_;
  Delimiter delimiter_;
  std::optional<DecimalMark> given_mark_;  // --decimal-mark
  DateOrderEvidence dates_;
  NumberColumn t_, x_;
  Marks table_certain_;
  bool table_writes_comma_ = false;  // semicolons: a decimal comma in some cell, maybe a thousands one
};

}  // namespace kav::import::detail
