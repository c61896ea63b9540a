// SPDX-License-Identifier: MIT
// kav-import --check: a series file read by kav's own field scanner and
// number conversion (the same code kav runs, fed one byte at a time through
// an input that knows the line and column of every byte), with the first
// thing that would make kav refuse or misread the file shown by line and
// column.
//
// What kav refuses, where its reader fails:
//   - a field that is not a number (a header, a word, "1.5x"), a number
//     beyond the single-precision range, a value longer than kav reads;
//   - a quoted text, and a misplaced or malformed repeat count.
// On top of kav's verdict, what kav reads without a word but not as meant:
//   - a line that ends with LF alone, a CR not followed by LF, a NUL byte
//     (kav needs CR LF, and the stray byte joins a value);
//   - an empty value: two commas with only blanks between, a comma before
//     the first value, or "r*" (kav keeps the previous value there, and
//     every later value moves to the next slot: t and x trade places);
//   - a slash or a byte 26 with values after it (kav reads no further);
//   - more than 512 pairs (kav reads 512 and ignores the rest);
//   - an odd number of values (the last t has no x), fewer than three pairs.
// The first of these in the file is shown; a fault of kav's reader gives way
// to a line-end fault read before it, which is its likely cause. Otherwise
// the check reports the pairs kav takes: "ok: 9 pairs".
//
// Example: "1 2#1*5\r\n2 1\r\n3 5\r\n" is "ok: 3 pairs" (2#1 is a repeat count
// of one, in base 2), as kav reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "import/table_import.h"

namespace kav::import {

struct CheckResult {
  std::optional<ImportProblem> problem;     // line 0: the file as a whole; line -1: a read error
  std::int32_t pairs = 0;                   // the pairs kav reads, when it reads the file
  bool kav_refuses = false;                 // kav's own reader fails on the file
  int failure_class = 0, failure_code = 0;  // its failure, then
};

// fd: the series file, open for reading, at its start. label names it in
// kav's failure texts.
CheckResult check_series(int fd, std::string_view label);

}  // namespace kav::import
