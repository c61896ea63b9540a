// SPDX-License-Identifier: MIT
#include "import/column_evidence.h"

#include "import/table_lines.h"

namespace kav::import::detail {

namespace {

// A cell that reads as a decimal number under `mark` and under no reading
// of the other mark's character as a thousands separator.
bool only_mark_reads(std::string_view cell, DecimalMark mark, bool decimal_comma) {
  if (mark == DecimalMark::comma && !decimal_comma) return false;
  if (!writes_decimal_mark(cell, mark)) return false;
  const DecimalMark other = mark == DecimalMark::comma ? DecimalMark::point : DecimalMark::comma;
  return (other == DecimalMark::comma && !decimal_comma) || !read_grouped_number(cell, other).grouped;
}

}  // namespace

void ColumnEvidence::NumberColumn::add(std::string_view cell, int line, bool decimal_comma) {
  comma.add(cell, line);
  point.add(cell, line);
  certain.comma = certain.comma || only_mark_reads(cell, DecimalMark::comma, decimal_comma);
  certain.point = certain.point || only_mark_reads(cell, DecimalMark::point, decimal_comma);
}

void ColumnEvidence::add(const LineCells& cells, int line, std::string_view t, int x_column) {
  const bool decimal_comma = reads_decimal_comma(delimiter_, given_mark_);
  if (t_kind_ == StampKind::dated) dates_.add(t, line);
  if (t_kind_ == StampKind::none) t_.add(t, line, decimal_comma);
  x_.add(cells[x_column - 1].text, line, decimal_comma);
  for (int i = 0; i < cells.count(); ++i) {
    const std::string_view cell = cells[i].text;
    if (cell.find_first_of(".,") == std::string_view::npos) continue;
    table_certain_.comma = table_certain_.comma || only_mark_reads(cell, DecimalMark::comma, decimal_comma);
    table_certain_.point = table_certain_.point || only_mark_reads(cell, DecimalMark::point, decimal_comma);
    table_writes_comma_ = table_writes_comma_ || (delimiter_ == Delimiter::semicolon &&
                                                  writes_decimal_mark(cell, DecimalMark::comma));
  }
}

std::optional<ImportProblem> ColumnEvidence::decide_grouping(const NumberColumn& column, int table_column,
                                                             ColumnReading::Grouping& grouping) const {
  std::optional<DecimalMark> mark;
  const Marks& own = column.certain;
  if (given_mark_) {
    mark = given_mark_;
  } else if (!allows_decimal_comma(delimiter_)) {
    mark = DecimalMark::point;
  } else if (own.comma != own.point) {
    mark = own.comma ? DecimalMark::comma : DecimalMark::point;
  } else if (!own.comma && table_certain_.comma != table_certain_.point) {
    mark = table_certain_.comma ? DecimalMark::comma : DecimalMark::point;
  } else if (!own.comma && !table_certain_.point && table_writes_comma_) {
    mark = DecimalMark::comma;
  }
  if (mark) {
    const GroupingColumn& kept = *mark == DecimalMark::comma ? column.comma : column.point;
    const GroupingColumn::Decision decision =
        kept.decide(given_mark_ || allows_decimal_comma(delimiter_) || table_certain_.point);
    if (!decision.problem.empty()) return ImportProblem{decision.line, table_column, decision.problem};
    grouping = ColumnReading::Grouping{decision.grouped, *mark};
    return std::nullopt;
  }
  // No mark tells: either reading of a separator that could group is refused.
  for (const DecimalMark each : {DecimalMark::comma, DecimalMark::point}) {
    const GroupingColumn::Decision decision =
        (each == DecimalMark::comma ? column.comma : column.point).decide(false);
    if (!decision.problem.empty()) return ImportProblem{decision.line, table_column, decision.problem};
    if (decision.grouped) {
      grouping = ColumnReading::Grouping{true, each};
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<ImportProblem> ColumnEvidence::decide(const ImportOptions& options, ImportedSeries& series,
                                                    ColumnReading& reading) const {
  reading.t_kind = t_kind_;
  if (t_kind_ == StampKind::dated) {
    const DateOrderChoice choice = choose_date_order(dates_, options.date_order);
    if (!choice.order) return ImportProblem{choice.line, series.t_column, choice.problem};
    reading.date_order = *choice.order;
    if (options.date_order && *options.date_order != DateOrder::ymd) {
      series.date_order_said = "dates read " + std::string(date_order_words(*choice.order)) +
                               " (--date-order " + std::string(date_order_name(*choice.order)) + ")";
    } else {
      series.date_order_said = choice.said;
    }
  }
  if (t_kind_ == StampKind::none) {
    if (auto problem = decide_grouping(t_, series.t_column, reading.t)) return problem;
  }
  return decide_grouping(x_, series.x_column, reading.x);
}

}  // namespace kav::import::detail
