// SPDX-License-Identifier: MIT
// The series stage: the rows chosen (row_selection.h) made into the pairs of
// the series, t less the offset asked for (a round one near the first t with
// --time-offset auto) as decimal text, x detrended where asked; and the
// summary fields of the choice.
#pragma once

#include <optional>
#include <vector>

#include "import/cell_numbers.h"
#include "import/imported_series.h"

namespace kav::import::detail {

std::optional<ImportProblem> make_series(const std::vector<StoredRow>& rows, const RowTexts& texts,
                                         const ImportOptions& options, ImportedSeries& series);

}  // namespace kav::import::detail
