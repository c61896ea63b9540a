// SPDX-License-Identifier: MIT
// What kav-import tells its user: the refusal "FILE:LINE:COLUMN: message",
// the one line that says what a conversion read, skipped, chose and wrote,
// and the warnings about what kav will make of the result. File names, cells
// and header names are shown escaped as kav's failure blocks show names
// (show_name): a control byte in a table cannot retitle a terminal.
#pragma once

#include <string>
#include <string_view>

#include "import/table_import.h"

namespace kav::import {

// Text as it may be shown on a terminal (see show_name).
std::string shown(std::string_view text);

// "data.csv:7:3: empty cell in column 2: ..."; without a line, "data.csv: ...".
std::string problem_line(std::string_view file, const ImportProblem& problem);

// "data.csv: 600 rows, the first 512 taken, 1 header line skipped, columns 1 (t) and 2 (x),
// the first two columns of numbers → data.dat"
std::string conversion_line(std::string_view table, std::string_view series, const ImportedSeries& imported);

// Warnings, one per line, each ending in a line end; empty when there is
// nothing to say: a header of column numbers, equal t values, t that single
// precision does not keep, and a series name that kav cannot take as it is.
std::string conversion_warnings(std::string_view series, const ImportedSeries& imported);

}  // namespace kav::import
