// What kav-import tells its user: the refusal "FILE:LINE:COLUMN: message",
// the one line that says what a conversion read, skipped and wrote, and the
// warnings about what kav will make of the result.
#pragma once

#include <string>
#include <string_view>

#include "import/table_import.h"

namespace kav::import {

// "data.csv:7:3: empty cell in column 2: ..."; without a line, "data.csv: ...".
std::string problem_line(std::string_view file, const ImportProblem& problem);

// "data.csv: 600 rows, the first 512 taken, 1 header line skipped, columns 1 (t) and 2 (x) → data.dat"
std::string conversion_line(std::string_view table, std::string_view series, const ImportedSeries& imported);

// Warnings, one per line, each ending in a line end; empty when there is
// nothing to say: equal t values, and a series name that kav cannot take as
// it is.
std::string conversion_warnings(std::string_view series, const ImportedSeries& imported);

}  // namespace kav::import
