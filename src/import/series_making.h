// SPDX-License-Identifier: MIT
// The series stage: the rows chosen (row_selection.h) made into the pairs of
// the series, t less the offset asked for (a round one near the first t with
// --time-offset auto, and by default where single precision does not hold t
// as written) as decimal text, x detrended where asked; and the summary
// fields of the choice.
//
// Example: Unix times in milliseconds, 1709546400000 + 500 i, are 300 t that
// single precision makes 2 values; by default they are written as
// t − 1709546400000 (0, 500, 1000, ...).
#pragma once

#include <optional>
#include <vector>

#include "import/cell_numbers.h"
#include "import/imported_series.h"

namespace kav::import::detail {

std::optional<ImportProblem> make_series(const std::vector<StoredRow>& rows, const RowTexts& texts,
                                         const ImportOptions& options, ImportedSeries& series);

}  // namespace kav::import::detail
