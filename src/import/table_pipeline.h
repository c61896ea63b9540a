// SPDX-License-Identifier: MIT
// The import's stages in their order, over a table's text: its layout
// (table_layout.h), its columns (column_choice.h), what the whole columns
// tell of their dates and digit groups (column_evidence.h), its rows and
// their numbers (row_reading.h, cell_numbers.h), and the series made of the rows
// chosen (series_making.h, row_selection.h). Each stage holds its own
// working state and writes its part of the series' summary.
#pragma once

#include <optional>

#include "import/imported_series.h"

namespace kav::import::detail {

std::optional<ImportProblem> read_table_text(const TableText& text, const ImportOptions& options,
                                             ImportedSeries& series);

}  // namespace kav::import::detail
