// SPDX-License-Identifier: MIT
// Whether kav's single precision keeps the t of a series apart and in
// place. kav stores every t as a float (24-bit significand, about seven
// significant digits): Unix times in seconds or day numbers with fractions
// lose their last digits. The loss is reported when distinct t as written
// become equal floats, or when a float lies farther from its t as written
// than 1/1000 of the median step between distinct t.
//
// Example: 300 rows at t = 1700000000 + i (i = 0 ... 299) give 3 distinct
// floats; t = 60000.12345 is read as 60000.125.
#pragma once

#include "import/imported_series.h"

namespace kav::import {

struct PrecisionLoss {
  bool lost = false;
  int distinct_written = 0, distinct_read = 0;
  int merged_first = -1, merged_second = -1;  // indexes of two distinct t that became equal, or -1
  int moved = -1;                             // index of the t moved farthest, or -1
  long double moved_by = 0.0L;
  long double median_step = 0.0L;
};

PrecisionLoss check_precision(const ImportedSeries& series);

// A number of a table as written, to 18 significant digits (0 for a text
// that is not one).
long double written_value(std::string_view text);

}  // namespace kav::import
