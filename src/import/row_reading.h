// SPDX-License-Identifier: MIT
// The rows stage: every line from the first row on, divided into its cells
// (or parsed as a JSON object), each row of the same count of cells as the
// first, its t and x cells made into numbers (cell_numbers.h); a row with a
// missing value dropped and counted (refused with --keep-missing); lines
// after the last row that hold no digit counted as a trailer; with --first
// alone, the rows past those taken only counted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "import/cell_numbers.h"
#include "import/column_evidence.h"
#include "import/imported_series.h"
#include "import/json_line.h"
#include "import/table_layout.h"
#include "import/table_lines.h"

namespace kav::import::detail {

class RowReader {
 public:
  // Rows held at most; a longer table is refused.
  static constexpr std::int32_t ROW_CAPACITY = 1000000;

  RowReader(const TableLines& lines, const ImportOptions& options, const TableLayout& layout,
            ImportedSeries& series)
      : lines_(lines), options_(options), layout_(layout), series_(series) {}

  // What the first row's t holds: a number or which kind of stamp (a problem
  // where the first row cannot be read).
  std::optional<ImportProblem> first_t_kind(StampKind& kind);

  // The evidence stage's pass over the rows (column_evidence.h).
  std::optional<ImportProblem> survey(ColumnReading& reading);

  // Reads the rows as `reading` says.
  std::optional<ImportProblem> read_rows(const ColumnReading& reading);

  const std::vector<StoredRow>& rows() const { return rows_; }
  const RowTexts& texts() const { return texts_; }
  // The rows and their texts handed over whole (a long record keeps them).
  std::vector<StoredRow> take_rows() { return std::move(rows_); }
  RowTexts take_texts() { return std::move(texts_); }
  // Rows past --first, counted and not read.
  std::int32_t rows_counted_only() const { return rows_counted_only_; }

 private:
  std::optional<ImportProblem> row_cells(int line, RowCells& row, bool& trailer);
  std::optional<ImportProblem> json_cells(int line, RowCells& row);
  // Whether the line and all after it hold no digit.
  bool starts_trailer(int line);
  ImportProblem cell_count_problem(int line) const;
  std::optional<ImportProblem> store_row(int line, const RowCells& row, CellNumbers& numbers);
  // A row without a value in t or x, dropped: counted, and the run of such
  // rows it belongs to measured.
  void count_dropped(int line);
  std::optional<ImportProblem> before_run(int line, std::optional<ImportProblem> problem) const;

  const TableLines& lines_;
  const ImportOptions& options_;
  const TableLayout& layout_;
  ImportedSeries& series_;
  std::unique_ptr<LineCells> cells_ = std::make_unique<LineCells>();
  std::string joined_t_;  // a stamp's cells joined
  JsonLine json_;
  std::vector<StoredRow> rows_;
  RowTexts texts_;
  std::int32_t rows_counted_only_ = 0;
  int trailer_from_ = 0;          // the first line of a trailer, once found
  std::int32_t dropped_run_ = 0;  // rows dropped since the last row kept
  int dropped_run_from_ = 0;
  std::string sample_t_;  // a sample-numbered row's t, as decimal text
};

}  // namespace kav::import::detail
