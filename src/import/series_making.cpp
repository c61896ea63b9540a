// SPDX-License-Identifier: MIT
#include "import/series_making.h"

#include <algorithm>
#include <string>

#include "common/capacity.h"
#include "import/baseline_detrend.h"
#include "import/decimal_offset.h"
#include "import/precision_check.h"
#include "import/row_selection.h"

namespace kav::import::detail {

namespace {

// The round offset near the first t taken that --time-offset auto chooses.
std::string automatic_offset_of(const std::vector<StoredRow>& rows, const RowTexts& texts,
                                const SelectionResult& selection) {
  long double low = rows[selection.taken.front()].t_exact, high = low;
  for (const std::size_t i : selection.taken) {
    low = std::min(low, rows[i].t_exact);
    high = std::max(high, rows[i].t_exact);
  }
  const StoredRow& first = rows[selection.taken.front()];
  const std::string offset = automatic_offset(texts.kept(first.t_text, first.t_length), high - low);
  return offset == "0" ? "" : offset;
}

// The pairs of the rows taken, t less series.time_offset (none when empty).
std::optional<ImportProblem> fill_pairs(const std::vector<StoredRow>& rows, const RowTexts& texts,
                                        const SelectionResult& selection, ImportedSeries& series) {
  series.count = 0;
  series.t_cells.clear();
  for (const std::size_t i : selection.taken) {
    const StoredRow& row = rows[i];
    const std::int32_t k = series.count;
    std::string_view t_text = texts.kept(row.t_text, row.t_length);
    std::optional<std::string> shifted;
    if (!series.time_offset.empty()) {
      shifted = subtract_decimal(t_text, series.time_offset);
      if (!shifted) {
        return ImportProblem{row.line, 1,
                             "t − " + series.time_offset + " takes more than " +
                                 std::to_string(VALUE_FIELD_CAPACITY) + " characters"};
      }
      t_text = *shifted;
    }
    series.t[k] = read_table_number(t_text, false);
    if (series.t[k].status != TableNumber::Status::number) {
      return ImportProblem{
          row.line, 1,
          "t − " + series.time_offset + " = " + std::string(t_text) +
              " is not a number kav reads as it is (a value too small for single precision)"};
    }
    series.x[k] = selection.detrended_x.empty()
                      ? read_table_number(texts.kept(row.x_text, row.x_length), false)
                      : detrended_number(selection.detrended_x[i]);
    series.line[k] = row.line;
    series.t_cells.emplace_back(texts.kept(row.t_cell, row.t_cell_length));
    series.count = k + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImportProblem> make_series(const std::vector<StoredRow>& rows, const RowTexts& texts,
                                         const ImportOptions& options, ImportedSeries& series) {
  std::vector<SelectableRow> selectable(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    selectable[i] = SelectableRow{rows[i].line, rows[i].t_exact, rows[i].x};
  SelectionResult selection = select_rows(selectable, options, series.rows);
  if (selection.problem) return selection.problem;
  series.selection = selection.description;
  series.every = options.every;
  series.thinned_dip_rows = selection.thinned_dip_rows;
  series.thinned_dip_from = selection.thinned_dip_from;
  series.thinned_dip_to = selection.thinned_dip_to;
  if (selection.taken.empty()) return ImportProblem{0, 0, "no rows left to take" + selection.description};

  switch (options.time_offset) {
    case ImportOptions::Offset::none:
    case ImportOptions::Offset::when_needed:
      series.time_offset.clear();
      break;
    case ImportOptions::Offset::automatic:
      series.time_offset = automatic_offset_of(rows, texts, selection);
      break;
    case ImportOptions::Offset::value:
      // 0 however written ("0.0", as Python writes it) takes nothing away.
      series.time_offset = written_value(options.time_offset_value) == 0.0L ? "" : options.time_offset_value;
      break;
  }
  if (auto problem = fill_pairs(rows, texts, selection, series)) return problem;
  // t as written, where single precision holds them; else the round offset.
  if (options.time_offset == ImportOptions::Offset::when_needed && check_precision(series).lost) {
    series.time_offset_needed = true;
    series.time_offset = automatic_offset_of(rows, texts, selection);
    if (!series.time_offset.empty()) return fill_pairs(rows, texts, selection, series);
  }
  return std::nullopt;
}

}  // namespace kav::import::detail
