// SPDX-License-Identifier: MIT
// The column stage: which columns are t and x, as --columns names them (by
// number, by name in the names line, or by key), or the first column of
// numbers or time stamps and the next column of numbers after it in the
// first row, an index column (named like one, counting 0, 1, 2 ... or
// 1, 2, 3 ... down the rows) skipped; and their names and units. Writes the
// series' column fields (t_column, x_column, names, units, index_column,
// passed_column, reason).
#pragma once

#include <optional>

#include "import/imported_series.h"
#include "import/table_layout.h"
#include "import/table_lines.h"

namespace kav::import::detail {

std::optional<ImportProblem> choose_columns(const TableLines& lines, const ImportOptions& options,
                                            const TableLayout& layout, ImportedSeries& series);

}  // namespace kav::import::detail
