// SPDX-License-Identifier: MIT
// --detrend: x of the rows chosen so far minus a straight line fitted by
// least squares to the rows beside the dip (kav::detrend of kav/assessment.h,
// with the default margin), on t taken from the first row's, so that single
// precision keeps them apart. It comes before --trim-to-dip, which then
// finds the dip on the detrended x. Each detrended x is written with 9
// significant digits, which kav reads back as the same single-precision
// value (detrended_number).
//
// Example: 2000 rows on a baseline rising by 0.2 over them, with a dip in the
// middle, become a series whose baseline lies about 0 on both sides; the
// summary says "x minus a line fitted to the 1084 rows before the dip and the
// 718 after it (slope 0.0001 per unit of t)".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/row_selection.h"
#include "import/table_number.h"

namespace kav::import {

// Replaces the x of rows[kept[k]] where a line was fitted; returns what the
// summary says.
std::string detrend_rows(std::vector<SelectableRow>& rows, const std::vector<std::size_t>& kept);

// A detrended x as the number the series file holds.
TableNumber detrended_number(float x);

}  // namespace kav::import
