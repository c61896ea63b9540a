// SPDX-License-Identifier: MIT
// The import's stages in their order, over a table's text: its layout
// (table_layout.h), its columns (column_choice.h), what the whole columns
// tell of their dates and digit groups (column_evidence.h), its rows and
// their numbers (row_reading.h, cell_numbers.h), and the series made of the rows
// chosen (series_making.h, row_selection.h). Each stage holds its own
// working state and writes its part of the series' summary.
#pragma once

#include <optional>
#include <vector>

#include "import/cell_numbers.h"
#include "import/imported_series.h"

namespace kav::import::detail {

std::optional<ImportProblem> read_table_text(const TableText& text, const ImportOptions& options,
                                             ImportedSeries& series);

// The stages up to the rows alone, every row kept (a long record, see
// record_import.h): the rows and their texts instead of a series; series
// holds the summary of layout and columns.
std::optional<ImportProblem> read_table_rows(const TableText& text, const ImportOptions& options,
                                             ImportedSeries& series, std::vector<StoredRow>& rows,
                                             RowTexts& texts);

}  // namespace kav::import::detail
