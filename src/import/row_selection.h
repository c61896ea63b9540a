// SPDX-License-Identifier: MIT
// Which rows of a long record become the series: --range T1:T2 keeps the
// rows whose t lies in [T1, T2], --every K every K-th of those (the first,
// the (K+1)-th, ...), --detrend takes a baseline line from their x
// (baseline_detrend.h), --trim-to-dip the rows of the dip by the library's rule
// (kav/assessment.h), and then --first N the first N of them, or
// --around-minimum N the N rows centred on the lowest x. The lowest x is
// looked for after a running median of five rows (two on either side, fewer
// at the ends), so that one outlier does not decide where the dip is.
//
// More than MAX_POINTS rows left are refused, with the options that keep the
// dip first: --trim-to-dip (where the rule finds a dip that it would cut the
// record to), --around-minimum MAX_POINTS, and then --every K, which thins
// the dip with the whole record. --every K on a dip of fewer than 8 × K rows
// says so (SelectionResult::thinned_dip_rows).
//
// Example: 2000 rows with the lowest x at row 1500 and --around-minimum 512
// take rows 1244 to 1755; 2000 rows with a dip of 22 rows and --every 4 keep
// 6 of the dip's rows, and say so.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "import/imported_series.h"

namespace kav::import {

// --every K keeps one row in K: a dip narrower than DIP_ROWS_PER_STEP × K
// rows is left with fewer than DIP_ROWS_PER_STEP of its own, too few to
// place its minimum between them.
inline constexpr std::size_t DIP_ROWS_PER_STEP = 8;

struct SelectableRow {
  int line = 0;
  long double t = 0.0L;  // as the table writes it
  float x = 0.0f;
};

struct SelectionResult {
  std::vector<std::size_t> taken;  // indexes into the rows, in table order
  std::vector<float> detrended_x;  // --detrend: the x of every row by index (empty without it)
  std::string description;         // "every 4th row; t from 1000 to 2000"; empty when all are taken
  // --every K on a dip narrower than 8 × K rows: its rows before the
  // thinning, and their first and last lines (0: none so narrow).
  std::int32_t thinned_dip_rows = 0;
  int thinned_dip_from = 0, thinned_dip_to = 0;
  std::optional<ImportProblem> problem;
};

// table_rows: the rows of the table, counted even where not all were read.
SelectionResult select_rows(const std::vector<SelectableRow>& rows, const ImportOptions& options,
                            std::int32_t table_rows);

// The position of the lowest running median of five over x; among equal
// medians, the one with the lowest x (the first of those).
std::size_t lowest_running_median(const std::vector<float>& x);

}  // namespace kav::import
