// kav-import --check: a series file read the way kav reads it, with the first
// thing that would make kav refuse or misread it shown by line and column.
//
// Pointed at, in the order met in the file:
//   - a line that ends with LF alone, or a CR not followed by LF (kav needs
//     CR LF and refuses the value that the stray byte joins);
//   - a header or any other field that is not a number, and a quoted text;
//   - a number beyond the single-precision range;
//   - an empty value: two commas with only blanks between, a comma before
//     the first value, or "r*" (kav keeps the previous value there, and
//     every later value moves to the next slot: t and x trade places);
//   - a slash or a byte 26 with values after it (kav reads no further);
//   - more than 512 pairs (kav reads 512 and ignores the rest);
//   - an odd number of values (the last t has no x).
// Otherwise the file is read once more by kav's own reader, and the check
// reports the number of pairs kav takes: "ok: 9 pairs".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "import/table_import.h"

namespace kav::import {

struct CheckResult {
  std::optional<ImportProblem> problem;  // line 0: the file as a whole
  std::int32_t pairs = 0;                // when there is no problem
};

// fd: the series file, open for reading, at its start. label names it in
// kav's failure texts.
CheckResult check_series(int fd, std::string_view label);

}  // namespace kav::import
